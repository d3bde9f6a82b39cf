#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// A prepared user database (Data/UserData.db of the current program folder):
// favourites written straight into its tables, and read back for checks.
namespace FavouritesFixture {

// Stones 1..count: MaterialID n, "Stone n" and a Chinese name, an English and
// a Chinese country, a density with a fraction, added on 2024-05-(n%28+1).
void writeStones(int count, int firstId = 1);
// Suppliers 1..count: CompanyID "C<n>", ProductID "P<n>", a product and a
// company name, country 86, picture, and as address "http://supplier<n>.example/".
void writeSuppliers(int count);
// One row with the given columns and values.
void insert(const QString& table, const QStringList& columns, const QVariantList& values);

// The texts of a column, in the table's own order.
QStringList column(const QString& table, const QString& field);
// Every column of every row as text, in the table's own order, "|"-joined per row.
QStringList rows(const QString& table);

} // namespace FavouritesFixture
