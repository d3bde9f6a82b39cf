#pragma once

#include <QString>

// What the diagnostic log must not keep of a message: the query and fragment
// of every address in it (a web-login link carries the member's user name and
// password there, and Qt's own warnings quote addresses whole), and the
// password of a "user:password@" part. The scheme, host and path stay, so the
// log still says which page was meant.
namespace LogRedaction {

inline constexpr QStringView Removed = u"<redacted>";

// The message with every address's query, fragment and password replaced by
// Removed. An address quoted ('...', "...", (...), <...>, [...]) ends at its
// closing mark; after an unquoted one's query the rest of the line goes too,
// since a decoded query may hold blanks.
QString withoutUrlSecrets(const QString& message);

} // namespace LogRedaction
