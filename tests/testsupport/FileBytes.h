#pragma once

#include <QByteArray>
#include <QString>

// Whole files as bytes, for tests that prepare or check what lies on disk.
namespace FileBytes {

// The file's content; empty when it cannot be read.
QByteArray read(const QString& path);
// Writes content to path, creating its folders and replacing a file there.
bool write(const QString& path, const QByteArray& content);

} // namespace FileBytes
