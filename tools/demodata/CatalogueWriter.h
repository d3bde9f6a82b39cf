#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

// One stone of the generated catalogue.
struct DemoStone
{
    int id = 0;
    int name = 0; // index into stoneNames() of the trade name it is (or varies)
    QString english;
    QString chinese;
    int category = 0;
    int country = 0;
    int colour = 0;
    QStringList synonyms;
    QString code;
    QString origin;
    QString pic; // portal-relative path of the big picture ("...B.jpg")
    QDateTime released;
    quint64 seed = 0; // of the stone's picture
};

// Builds the stone catalogue and writes the stone database (database 0).
// The demo catalogue holds every trade name once; the synthetic one adds
// variants of them until it holds the number asked for.
class CatalogueWriter
{
public:
    explicit CatalogueWriter(int syntheticCount = 0);

    const QVector<DemoStone>& stones() const { return m_stones; }
    int dictionarySize() const { return m_dictionaryRows; }
    // Fills the dictionary with variants of the trade names until it holds
    // this many entries (for measurements); below the demo's size it changes nothing.
    void setDictionarySize(int rows) { m_dictionaryTarget = rows; }

    // Writes the database to path (replacing it once complete); raises DovraError.
    void writeDatabase(const QString& path);

    static QString slug(const QString& english);
    static QString smallPicture(const QString& big); // the "S" size of a "B" reference

private:
    void addStone(int nameIndex, const QString& english, const QString& chinese, quint64 seedBase);

    QVector<DemoStone> m_stones;
    int m_dictionaryRows = 0;
    int m_dictionaryTarget = 0;
};
