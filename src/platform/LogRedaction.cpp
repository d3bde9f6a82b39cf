#include "platform/LogRedaction.h"

#include <QRegularExpression>

namespace {

// The mark that closes an address opened by c, or a null character.
QChar closerOf(QChar c)
{
    switch (c.unicode()) {
    case '\'':
        return QLatin1Char('\'');
    case '"':
        return QLatin1Char('"');
    case '(':
        return QLatin1Char(')');
    case '<':
        return QLatin1Char('>');
    case '[':
        return QLatin1Char(']');
    default:
        return {};
    }
}

bool endsAddress(QChar c, QChar closer)
{
    return c.isSpace() || c == closer || c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('<') ||
           c == QLatin1Char('>');
}

} // namespace

namespace LogRedaction {

QString withoutUrlSecrets(const QString& message)
{
    if (!message.contains(QLatin1String("://")))
        return message;
    static const QRegularExpression scheme(QStringLiteral("[A-Za-z][A-Za-z0-9+.-]*://"));
    QString out;
    qsizetype copied = 0; // message[0, copied) is in out
    qsizetype from = 0;
    const qsizetype n = message.size();
    for (;;) {
        const QRegularExpressionMatch match = scheme.match(message, from);
        if (!match.hasMatch())
            break;
        const qsizetype begin = match.capturedStart();
        const QChar closer = begin > 0 ? closerOf(message[begin - 1]) : QChar();
        qsizetype i = match.capturedEnd();

        // The authority: a password in it goes.
        const qsizetype authority = i;
        while (i < n && !endsAddress(message[i], closer) && message[i] != QLatin1Char('/') &&
               message[i] != QLatin1Char('?') && message[i] != QLatin1Char('#'))
            ++i;
        const qsizetype at = message.lastIndexOf(QLatin1Char('@'), i - 1);
        if (at >= authority) {
            const qsizetype colon = message.indexOf(QLatin1Char(':'), authority);
            if (colon >= 0 && colon < at) {
                out += QStringView(message).mid(copied, colon + 1 - copied);
                out += Removed;
                copied = at;
            }
        }

        // The path, then the query and fragment, which go whole.
        while (i < n && !endsAddress(message[i], closer) && message[i] != QLatin1Char('?') &&
               message[i] != QLatin1Char('#'))
            ++i;
        if (i < n && (message[i] == QLatin1Char('?') || message[i] == QLatin1Char('#'))) {
            const qsizetype lineEnd = [&] {
                const qsizetype nl = message.indexOf(QLatin1Char('\n'), i);
                return nl < 0 ? n : nl;
            }();
            // Quoted, it ends at its closing mark; unquoted, nothing tells where a
            // decoded query with blanks ends, so the rest of the line goes.
            qsizetype end = lineEnd;
            if (!closer.isNull()) {
                const qsizetype close = message.indexOf(closer, i);
                if (close >= 0 && close < lineEnd)
                    end = close;
            }
            out += QStringView(message).mid(copied, i + 1 - copied);
            out += Removed;
            copied = end;
            i = end;
        }
        from = qMax(i, match.capturedEnd());
    }
    out += QStringView(message).mid(copied);
    return out;
}

} // namespace LogRedaction
