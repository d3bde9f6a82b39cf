/*
 * Parses the update description once into a hash whose key is the trimmed, lower-cased section and
 * key joined by a newline, and answers every lookup from it. The list helpers scan up1 to up60 of
 * the updatelist section for the names up to the first gap, the count of non-empty entries and the
 * gap itself.
 */
#include "updatecore/UpdateDescription.h"

namespace {
QString slot(const QString& section, const QString& key)
{
    // Lines are split on newlines, so the joining newline never comes from a name and no two pairs
    // share a key.
    return section.trimmed().toLower() + QLatin1Char('\n') + key.trimmed().toLower();
}
} // namespace

UpdateDescription UpdateDescription::parse(const QByteArray& text)
{
    UpdateDescription d;
    QString content = QString::fromUtf8(text);
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    QString section;
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (QString line : lines) {
        // Trimming also drops the carriage return of CRLF lines.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const int close = line.indexOf(QLatin1Char(']'));
            // A header without ']' takes the rest of the line; "[]" has close 1 and gives an empty
            // section.
            section = close > 0 ? line.mid(1, close - 1) : line.mid(1);
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        // Lines without '=', or with nothing before it, are skipped.
        if (eq <= 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        const QString k = slot(section, line.left(eq));
        // The first entry of a name counts, as the profile functions read it.
        if (!d.m_values.contains(k))
            d.m_values.insert(k, value);
    }
    return d;
}

QString UpdateDescription::value(const QString& section, const QString& key) const
{
    return m_values.value(slot(section, key));
}

QStringList UpdateDescription::entries() const
{
    QStringList names;
    for (int n = 1; n <= MaxEntries; ++n) {
        const QString name = value(QStringLiteral("updatelist"), QStringLiteral("up%1").arg(n));
        if (name.isEmpty())
            break;
        names << name;
    }
    return names;
}

int UpdateDescription::total() const
{
    int count = 0;
    for (int n = 1; n <= MaxEntries; ++n) {
        if (!value(QStringLiteral("updatelist"), QStringLiteral("up%1").arg(n)).isEmpty())
            ++count;
    }
    return count;
}

int UpdateDescription::firstGap() const
{
    int missing = 0;
    for (int n = 1; n <= MaxEntries; ++n) {
        const bool empty = value(QStringLiteral("updatelist"), QStringLiteral("up%1").arg(n)).isEmpty();
        // With up1 and up3 set and up2 empty, missing becomes 2 at n = 2 and is returned at n = 3;
        // empty entries only at the end give 0.
        if (empty && missing == 0)
            missing = n;
        else if (!empty && missing != 0)
            return missing;
    }
    return 0;
}

QString UpdateDescription::sha256(int n) const
{
    return value(QStringLiteral("updatelist"), QStringLiteral("up%1sha256").arg(n)).toLower();
}
