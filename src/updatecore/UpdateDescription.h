#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The portal's update description "update.txt", read from memory (the main
// program's check never writes it to disk). Ini format with the profile
// functions' rules: section and key names without regard to letter case,
// values trimmed, surrounding double quotes dropped.
//
//   [update]     Version=2.1
//   [StoneData]  Exits=1
//   [updatelist] up1=EnLogin.txt  up1sha256=<64 hex digits, optional>  ... up60
class UpdateDescription
{
public:
    static constexpr int MaxEntries = 60;

    UpdateDescription() = default;
    static UpdateDescription parse(const QByteArray& text);

    QString value(const QString& section, const QString& key) const;

    QString version() const { return value(QStringLiteral("update"), QStringLiteral("Version")); }
    bool stoneDataAvailable() const
    {
        return value(QStringLiteral("StoneData"), QStringLiteral("Exits")) == QLatin1String("1");
    }

    // up1, up2, ... up to the first missing or empty entry (at most 60).
    QStringList entries() const;
    // The number of non-empty entries among up1..up60 (the count the
    // download message names, even where a gap ends the list earlier).
    int total() const;
    // The number of the first missing or empty entry that a later one among
    // up1..up60 follows (2 for up1, up3), or 0 when the list has no gap. The
    // installer refuses a list with a gap rather than install a shorter one.
    int firstGap() const;
    // The expected SHA-256 of entry n (1-based) as lower-case hex, or empty.
    QString sha256(int n) const;

private:
    QHash<QString, QString> m_values; // "section\nkey", lower-case -> value
};
