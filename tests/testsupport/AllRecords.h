#pragma once

#include "platform/ClientDataSet.h"
#include "ui/SetViewPage.h"

#include <QStringList>
#include <QTest>

// Whether the pager's source is counted: a search while the search index is
// being built is counted in the background; waits for that count.
inline bool counted(SetViewPage* pager, int timeoutMs = 60000)
{
    return QTest::qWaitFor([pager] { return !pager || !pager->isCounting(); }, timeoutMs);
}

// Every record a pager shows, on any page: read through its source when it
// pages one (once it is counted), else its own copy.
inline void allRecords(SetViewPage* pager, ClientDataSet& into)
{
    counted(pager);
    if (pager && pager->source())
        pager->source()->readPage(into, 0, pager->recordCount());
    else if (pager && pager->Cds() && pager->Cds()->isActive())
        into.setData(pager->Cds()->data());
    else
        into.close();
}

// The MaterialIDs of those records, in order.
inline QStringList allIds(SetViewPage* pager)
{
    ClientDataSet rows;
    allRecords(pager, rows);
    QStringList out;
    for (int row = 0; rows.isActive() && row < rows.recordCount(); ++row)
        out << rows.textAt(row, rows.fieldIndex(QStringLiteral("MaterialID")));
    return out;
}
