#pragma once

#include <QString>

#include <functional>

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

// Which ticked cards go where, and the language file keys of what the user is told.
struct TickedCards
{
    QString table;         // "MyStone" or "MySupplier"
    QString keyField;      // the table's key column
    QString cardKeyField;  // the card field that holds the key's value
    QString noneTickedKey; // told when no card was ticked
    QString addedKey;      // told when every ticked card was added or was there already
};

// Adds every ticked card of page (field "Selected" = 1) that is not in the
// table yet, then tells the user over parent, in translate's language; a card
// that could not be copied is never reported as saved ("Addfailed"). A null
// page counts as no card ticked. Database errors are shown, not raised.
void addTickedCards(QWidget* parent, ClientDataSet* page, const TickedCards& what,
                    const std::function<QString(const QString&)>& translate);

} // namespace Favourites
