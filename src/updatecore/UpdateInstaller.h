#pragma once

#include "updatecore/InstallJournal.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

// The whole update, without a window: fetch the portal's description, compare
// versions, download and check every listed file into the download folder
// "update/", and only when all of them are good install them, each through a
// temporary copy renamed into place with a backup of the file it replaces.
// Any failure while installing puts every backup back. "version.txt" is
// written last, so it names the new version only when every file is in place.
// An install journal (see InstallJournal) names every rename before it is
// made; a run first undoes what a killed install left behind, before it asks
// the portal anything.
// The description is trusted only with the publisher's signature (see
// UpdateSignature and Settings::publicKeyFile).
// Then the main program is started again. A failed or cancelled update removes
// the download folder; what it downloads is capped in total and must fit the
// free space of the disk.
class UpdateInstaller
{
public:
    enum class Outcome
    {
        UpToDate,       // the portal publishes no newer version; nothing changed
        Installed,      // every file installed and the version written
        Failed,         // nothing installed (or everything put back); see failure()
        PackageManaged, // a read-only installation: nothing touched, the package tool updates it
    };

    struct Settings
    {
        QString programFolder;     // absolute, with a trailing '/'; every path lies below it
        QString baseUrl;           // the portal's web root, ending in '/'
        qint64 mainProgramPid = 0; // the main program that started us; installing waits for its end
        int waitForMainProgramMs = 60000;
        int timeoutMs = 30000;                             // per request, without progress
        qint64 maxFileBytes = qint64(1024) * 1024 * 1024;  // per file, packed and unpacked
        qint64 maxUpdateBytes = qint64(512) * 1024 * 1024; // the whole download folder
        // A download slower than this on average over rateWindowMs is abandoned (0 = no minimum),
        // and so is one that takes longer than its total time.
        qint64 minBytesPerSecond = 1024;
        int rateWindowMs = 30000;
        int descriptionTimeMs = 60000;
        int packageTimeMs = 30 * 60 * 1000;
        int pauseMs = 1000;       // the pauses before installing and before the restart
        bool startProgram = true; // start the main program after installing
        // False in an installation the system's package tool owns (a read-only program
        // folder): its files are never replaced here.
        bool programFolderWritable = true;
        // Stops the download at once; while installing, between two files, putting back what was installed.
        const std::atomic_bool* cancel = nullptr;
        // The installation's public key file ("update-key.pub"), empty in a build made without one.
        // With a key the description must carry the publisher's valid signature and every entry its
        // SHA-256; without one only data files are installed and the version is not written.
        QByteArray publicKeyFile;
        // Called after each rename in the program folder while installing, numbered from 1: a test
        // stops the process there to leave an install half-done.
        std::function<void(int rename)> afterRename;
    };

    // Reported on the calling thread as the update goes.
    struct Events
    {
        std::function<void(int total, int n)> downloading;
        std::function<void(const QString& file)> unzipping;
        std::function<void()> installing;
        std::function<void()> succeeded;
        std::function<void(qint64 total)> workBegin;
        std::function<void(qint64 received)> work;
        std::function<void()> workEnd;
        std::function<void()> restored; // an earlier install left half-done was undone
    };

    UpdateInstaller(Settings settings, Events events = {});

    Outcome run();

    QString failure() const { return m_failure; }            // why, when Failed
    QString installedVersion() const { return m_installed; } // before the update
    QString publishedVersion() const { return m_published; }
    QStringList installedFiles() const { return m_installedFiles; } // relative paths, on success
    // Program files left out because the installation holds no key to verify them with.
    QStringList refusedFiles() const { return m_refusedFiles; }
    bool programStarted() const { return m_programStarted; }

    // programFolder + "update/" (see UpdateEntry::downloadFolderName)
    QString downloadFolder() const;

private:
    struct Replaced
    {
        QString target; // absolute path
        QString backup; // where the previous file waits; empty when there was none
    };

    Outcome runSteps();
    Outcome fail(const QString& why);
    bool download(const QString& name, const QString& sha256);
    bool verify(const QByteArray& description);
    bool install(const QStringList& names, bool writeVersionFile);
    bool replaceOne(const QString& source, const QString& relative, QList<Replaced>& done);
    bool moveAside(const QString& relative, QList<Replaced>& done);
    bool writeVersion(QList<Replaced>& done);
    bool recover();
    bool saveJournal();
    void renamed(const QString& from, const QString& to);
    QString rollBack(const QList<Replaced>& done);
    bool cancelled() const { return m_settings.cancel && m_settings.cancel->load(); }
    void pause() const;

    Settings m_settings;
    Events m_events;
    InstallJournal m_journal;
    int m_renames = 0;
    QString m_failure;
    QString m_installed;
    QString m_published;
    QStringList m_installedFiles;
    QStringList m_refusedFiles;
    bool m_programStarted = false;
    bool m_keepDownloads = false; // a backup that could not be put back still lies there
    qint64 m_downloadedBytes = 0; // what the download folder holds, against maxUpdateBytes
};
