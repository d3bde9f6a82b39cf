#pragma once

#include <QString>

// True when text has at least one character before its first "@", and the
// part after that "@" has a "." that is neither its first nor its last
// character ("a@b.c" passes; "@b.c", "a@.c", "a@b." and "a@bc" fail).
bool IsEmailFormat(const QString& text);
