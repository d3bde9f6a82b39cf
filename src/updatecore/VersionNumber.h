#pragma once

#include <QString>
#include <QVector>

// Versions of the program are dotted numbers ("1.9", "1.10", "2.0.3"). Both
// the version check of the main program and the updater decide "newer" here.
namespace VersionNumber {

// The numbers of a version text, or an empty list when the text is not a
// version (empty, letters, empty parts, more than nine digits in a part).
// Surrounding blanks are ignored.
QVector<quint32> parse(const QString& text);

// Compares two parsed versions; missing trailing parts count as 0, so
// "1.0" and "1" are the same version. Negative, 0 or positive.
int compare(const QVector<quint32>& a, const QVector<quint32>& b);

// True when the published version is a version and is greater than the
// installed one. A published text that is not a version is never newer; an
// installed text that is not a version (missing or damaged "version.txt") is
// older than any version.
bool isNewer(const QString& published, const QString& installed);

} // namespace VersionNumber
