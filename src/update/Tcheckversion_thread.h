#pragma once

#include "update/VersionCheck.h"

#include <QPointer>
#include <QThread>

#include <atomic>

class QLabel;
class StatusPane;

// The version check at the main window's first show: fetches the portal's
// update description off the main thread, then, on the main thread, writes
// the version pane (red with the hand cursor for a newer version, which
// makes the pane start the upgrade, or, in an installation the system's
// package tool owns, explain how to get it) and shows or hides the stone data
// link.
// Owned by the main window; its destructor stops the fetch and waits.
class Tcheckversion_thread final : public QThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tcheckversion_thread)

public:
    // AURL relative to the portal's base URL; ASavePath and FieldName name the
    // download folder and file, kept for the record: the description is read
    // in memory and that folder belongs to the updater.
    Tcheckversion_thread(const QString& AURL, const QString& ASavePath, const QString& FieldName, const QString& Fcn1,
                         StatusPane* rzstspnversion1, QLabel* lbdata1, const QString& versioncn,
                         const QString& versioncn1, QObject* parent = nullptr);
    ~Tcheckversion_thread() override;

    QString FURL;
    QString FSavePath;
    QString FFileName;
    QString s_version;  // the translation of "curversion"
    QString s_version1; // the translation of "newversion"
    // The translation of "newversionpackagetool", shown for a newer version where the
    // system's package tool installs it; set before start().
    QString s_packageTool;
    QPointer<QLabel> lbdata;
    QPointer<StatusPane> rzstspnversion;
    QString Fcn;

    // The last result, once delivered (tests, the stone data link of a catalogue window opened later).
    const VersionCheckResult& result() const { return m_result; }
    bool isDelivered() const { return m_delivered; }

Q_SIGNALS:
    void checked();

protected:
    void run() override;

private:
    void deliver(const VersionCheckResult& result);

    QString m_programFolder;
    QString m_baseUrl;
    QByteArray m_publicKeyFile; // the installation's update key, empty in a build without one
    bool m_packageManaged;      // a read-only program folder: no updater to start
    std::atomic_bool m_cancel{false};
    VersionCheckResult m_result;
    bool m_delivered = false;
};
