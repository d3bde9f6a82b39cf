#include "catalogue/StoneCount.h"

StoneCount::StoneCount(StoneFinder::StandaloneQuery query, QObject* context, std::function<void(int)> counted)
    : m_query(std::move(query), context,
              [counted = std::move(counted)](std::optional<DataPacket> rows) { counted(rows ? countIn(*rows) : -1); })
{
}

int StoneCount::run(const StoneFinder::StandaloneQuery& query, const std::atomic_bool* cancel)
{
    return countIn(BackgroundStoneQuery::run(query, cancel));
}

int StoneCount::countIn(const DataPacket& rows)
{
    return rows.records.isEmpty() || rows.records.first().values.isEmpty()
               ? 0
               : rows.records.first().values.first().toInt();
}
