#pragma once

#include "choice/StoneFitness.h"
#include "choice/StoneTestValues.h"

#include <QString>
#include <QStringList>
#include <QVector>

class ClientDataSet;

// One stone as a selection sheet shows it: names, origin, test values and
// their verdicts, the picture and, when asked for, its first suppliers.
// A plain value, so the sheet can be made on a worker thread.
struct SheetStone
{
    QString materialId;
    QString nameEn;
    QString nameCn;
    QString countryEn;
    QString countryCn;
    QString catalogEn;
    QString catalogCn;
    QString colorEn;
    QString colorCn;
    QString countryId;
    QString pictureAddress; // the picture's address below the portal's web root ("Pic")
    QString pictureFile;    // where the picture is (or will be) cached; empty: no picture
    StoneTestValues values;
    FitnessReport fitness;
    QStringList suppliers;       // at most three company names
    bool suppliersAsked = false; // false: the portal was not asked (offline, or not wanted)

    // The current record of a dataset with the catalogue's stone fields; a missing field reads as empty.
    static SheetStone fromRecord(const ClientDataSet& stones);
    // The stones of the catalogue with these ids, in the order given; ids the
    // catalogue lacks are left out. Raises DovraError.
    static QVector<SheetStone> readCatalogue(const QStringList& materialIds);
};
