#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The fixed content of the demo catalogue: real trade names of natural stones
// with their Chinese names, the portal's countries, colours and categories.

struct Country
{
    int id; // 0..237
    QString english;
    QString chinese;
};

struct Category
{
    QString english; // Basalt ... Travertine, as the category filters name them
    QString chinese;
    QChar codeLetter;      // first letter of the stone codes of this category
    QString usage;         // recommended usage
    double density[2];     // g/cm3, low and high
    double absorption[2];  // % by weight
    double compressive[2]; // kg/cm2
    double flexural[2];    // kg/cm2
};

struct Colour
{
    QString english;
    QString chinese;
};

struct StoneName
{
    QString english;
    QString chinese;
    int category;    // index into categories()
    QString country; // English country name
    QString colour;  // English colour name
    QStringList synonyms;
    QString code;   // national stone code when it has one (G603, ...)
    QString origin; // quarry region when known
};

// A term of the stone trade for the dictionary (surface finishes, products).
struct TradeTerm
{
    QString english;
    QString chinese;
};

const QVector<Country>& countries();
const QVector<Category>& categories();
const QVector<Colour>& colours();
const QVector<StoneName>& stoneNames();
const QVector<TradeTerm>& tradeTerms();
// Quarry regions of a country, for stones whose region is not given.
QStringList regionsOf(const QString& country);
