#pragma once

#include <QByteArray>
#include <QString>

#include <atomic>

// What the main program learns at start from the portal's update
// description: the published version against the installed one, and whether
// a stone data package is offered. The description is read in memory.
struct VersionCheckResult
{
    bool fetched = false;   // the description arrived (status 200)
    QString installed;      // "version.txt" [update] Version
    QString published;      // the description's [update] Version
    bool newer = false;     // published is a newer version (dotted numbers)
    bool stoneData = false; // [StoneData] Exits=1
    // Why the description was not believed ("The update could not be verified: ..."), or empty.
    // A refused description offers neither a newer version nor stone data.
    QString refusal;
    // The program folder is read-only: the system's package tool installs a newer version,
    // the package ships no updater.
    bool packageManaged = false;
};

namespace VersionCheck {

inline constexpr const char* DescriptionPath = "Varnelle/Software/update.txt";

// The installed version from "version.txt" in the program folder.
QString installedVersion(const QString& programFolder);

// Decides from a fetched description (empty when none arrived).
VersionCheckResult evaluate(const QByteArray& description, bool fetched, const QString& installed);

// As evaluate, for a description that must carry the publisher's signature:
// signatureFile is the fetched "update.txt.minisig" (empty when none arrived),
// publicKeyFile the installation's key. An unverified description is refused.
VersionCheckResult evaluateSigned(const QByteArray& description, const QByteArray& signatureFile,
                                  const QByteArray& publicKeyFile, const QString& installed);

// Fetches the description below baseUrl and decides. With the installation's
// key (publicKeyFile not empty) the signature is fetched and checked too; a
// build without a key reads the description as it comes. Never throws.
VersionCheckResult check(const QString& programFolder, const QString& baseUrl, const std::atomic_bool* cancel = nullptr,
                         const QByteArray& publicKeyFile = {});

// The version pane's caption: the "newversion" text (Chinese) or "There is a
// latest version" for a newer version, s_packageTool in both languages when
// the package tool installs it; otherwise the "curversion" text (Chinese) or
// "Current Version:" directly followed by the installed version.
QString paneText(const VersionCheckResult& result, const QString& Fcn, const QString& s_version,
                 const QString& s_version1, const QString& s_packageTool = {});

} // namespace VersionCheck
