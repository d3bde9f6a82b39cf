#pragma once

#include <QString>

// Publishes a newer version of the program at the portal, so that the demo
// run shows the red version pane and the upgrade can be walked through:
// Varnelle/Software/update.txt (version 1.1, a SHA-256 per file, the stone
// data package offered) and one zlib package per file: an English language
// file, a picture for the icon folder and, when given, a new updater.
//
// The description is signed (update.txt.minisig) with the demo's own key:
// its secret half is kept beside the portal folder (SecretKeyFileName, made
// on the first run and reused after), never inside what the portal serves;
// its public half goes into the program folder as "update-key.pub".
namespace UpdatePublisher {

inline constexpr const char* PublishedVersion = "1.1";
inline constexpr const char* SecretKeyFileName = "update-signing.key";

bool publish(const QString& portalRoot, const QString& programFolder, const QString& updaterExecutable);

} // namespace UpdatePublisher
