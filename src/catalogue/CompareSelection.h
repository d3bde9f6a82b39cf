#pragma once

#include <QString>
#include <QVector>

class ClientDataSet;

// Which stones a "Compare" button compares: the ticked cards of the page when
// any is ticked, else the compare list the product windows filled. Two to
// four stones make a comparison; anything else is told to the user.
namespace CompareSelection {

constexpr int Least = 2;
constexpr int Most = 4;

enum class Verdict
{
    Ready,
    TooFew,
    TooMany,
};

struct Choice
{
    QVector<qint64> ids; // in card order, or in the order they were added to the list
    Verdict verdict = Verdict::TooFew;
    // The language key of what the user is told when the verdict is not Ready.
    QString messageKey() const;
};

// The MaterialIDs of the ticked cards ("Selected" = 1) of page, in card
// order, each once; records without a readable id are left out. A null page
// has none.
QVector<qint64> tickedIds(const ClientDataSet* page);

// The ticked ids when there are any, else the listed ones.
Choice choose(const QVector<qint64>& ticked, const QVector<qint64>& listed);

} // namespace CompareSelection
