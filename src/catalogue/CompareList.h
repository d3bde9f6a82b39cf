#pragma once

#include <QVector>

// The stones the user has set aside for comparison from product windows, kept
// for the whole run so that one product window after another can add its stone.
// The catalogue's "Compare" opens them when no card is ticked. Holds at most
// Capacity stones, in the order they were added; a fifth is refused rather
// than pushing out one the user chose. Main thread only.
class CompareList
{
public:
    static constexpr int Capacity = 4;

    enum class Added
    {
        Added,
        AlreadyListed,
        Full, // nothing changed: the list holds Capacity stones already
    };

    static CompareList& instance();

    Added add(qint64 materialId);
    bool remove(qint64 materialId);
    void clear() { m_ids.clear(); }
    bool contains(qint64 materialId) const { return m_ids.contains(materialId); }
    const QVector<qint64>& ids() const { return m_ids; }

private:
    QVector<qint64> m_ids;
};
