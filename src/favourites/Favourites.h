#pragma once

#include <QString>

class ClientDataSet;
class QWidget;

// The user's favourites tables (MyStone, MySupplier in the user database).
namespace Favourites {

enum class Source
{
    Record,   // a dataset's current record
    CardView, // the current record of a card view's page
};

enum class Result
{
    Added,
    AlreadyThere,
    NotCopied, // the record could not be copied (a record copy has shown why)
};

// Adds the current record of source to table unless a row with the same
// keyField value is there already: like-named columns copied, "InsertTime"
// today, "Selected" left empty. Database errors raise.
Result addIfMissing(const QString& table, const QString& keyField, const QString& keyValue, ClientDataSet& source,
                  Source kind, QWidget* messageParent = nullptr);

} // namespace Favourites
