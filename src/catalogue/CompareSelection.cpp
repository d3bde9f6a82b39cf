#include "catalogue/CompareSelection.h"

#include "platform/ClientDataSet.h"

namespace CompareSelection {

QString Choice::messageKey() const
{
    switch (verdict) {
    case Verdict::TooFew:
        return QStringLiteral("CompareTooFew");
    case Verdict::TooMany:
        return QStringLiteral("CompareTooMany");
    case Verdict::Ready:
        break;
    }
    return {};
}

QVector<qint64> tickedIds(const ClientDataSet* page)
{
    QVector<qint64> ids;
    if (!page || !page->isActive())
        return ids;
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    const int material = page->fieldIndex(QStringLiteral("MaterialID"));
    if (selected < 0 || material < 0)
        return ids;
    for (int row = 0; row < page->recordCount(); ++row) {
        if (page->valueAt(row, selected).toInt() != 1)
            continue;
        bool ok = false;
        const qint64 id = page->textAt(row, material).trimmed().toLongLong(&ok);
        if (ok && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

Choice choose(const QVector<qint64>& ticked, const QVector<qint64>& listed)
{
    Choice choice;
    choice.ids = ticked.isEmpty() ? listed : ticked;
    if (choice.ids.size() < Least)
        choice.verdict = Verdict::TooFew;
    else if (choice.ids.size() > Most)
        choice.verdict = Verdict::TooMany;
    else
        choice.verdict = Verdict::Ready;
    return choice;
}

} // namespace CompareSelection
