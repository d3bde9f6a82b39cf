#pragma once

#include "platform/ClientDataSet.h"
#include "ui/SetViewPage.h"

#include <QStringList>

// Every record a pager shows, on any page: read through its source when it
// pages one, else its own copy.
inline void allRecords(SetViewPage* pager, ClientDataSet& into)
{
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
