#include "catalogue/CompareList.h"

CompareList& CompareList::instance()
{
    static CompareList list;
    return list;
}

CompareList::Added CompareList::add(qint64 materialId)
{
    if (m_ids.contains(materialId))
        return Added::AlreadyListed;
    if (m_ids.size() >= Capacity)
        return Added::Full;
    m_ids.append(materialId);
    return Added::Added;
}

bool CompareList::remove(qint64 materialId)
{
    return m_ids.removeAll(materialId) > 0;
}
