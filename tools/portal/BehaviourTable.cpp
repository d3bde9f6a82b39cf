/*
 * Maps portal URL paths to a `PortalBehaviour`. Keys are kept normalized and marked as exact,
 * folder or text prefix. `set` and `remove` identify an entry by its kind and its case-insensitive
 * key. `find` and `take` pick the most specific match for a request path, and `take` also counts
 * down the behaviour's remaining uses.
 */
#include "portal/BehaviourTable.h"

#include "portal/PortalPath.h"

// A trailing `*` makes a text prefix and a trailing slash makes a folder. Otherwise the entry
// keeps `Entry`'s default kind.
BehaviourTable::Entry BehaviourTable::makeEntry(const QString& key)
{
    Entry e;
    QString k = key.trimmed();
    if (k.endsWith(QLatin1Char('*'))) {
        k.chop(1);
        e.kind = Entry::Kind::TextPrefix;
    } else if (k.endsWith(QLatin1Char('/')) || k.endsWith(QLatin1Char('\\'))) {
        e.kind = Entry::Kind::Folder;
    }
    e.key = PortalPath::normalized(k);
    // A key that normalizes to nothing becomes a prefix matching every path.
    if (e.key.isEmpty())
        e.kind = Entry::Kind::TextPrefix; // "", "/" and "*" cover everything
    else if (e.kind == Entry::Kind::TextPrefix && (k.endsWith(QLatin1Char('/')) || k.endsWith(QLatin1Char('\\'))))
        e.kind = Entry::Kind::Folder; // "Images/*" is the folder "Images/"
    return e;
}

bool BehaviourTable::matches(const Entry& entry, const QString& path)
{
    switch (entry.kind) {
    case Entry::Kind::Exact:
        return path.compare(entry.key, Qt::CaseInsensitive) == 0;
    case Entry::Kind::Folder:
        // A folder matches itself or a path continuing with '/', so "Images" matches
        // "Images/a.jpg" but not "Images2". `at()` stays in range because a non-equal prefix match
        // means the path is longer.
        return path.compare(entry.key, Qt::CaseInsensitive) == 0 ||
               (path.startsWith(entry.key, Qt::CaseInsensitive) && path.at(entry.key.size()) == QLatin1Char('/'));
    case Entry::Kind::TextPrefix:
        return path.startsWith(entry.key, Qt::CaseInsensitive);
    }
    return false;
}

// Kind takes part in identity, so the exact key "Images" and the folder "Images/" are separate
// entries.
int BehaviourTable::indexOf(const Entry& entry) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].kind == entry.kind && m_entries[i].key.compare(entry.key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Replaces a matching entry in place so repeated `set` calls never create duplicates.
void BehaviourTable::set(const QString& key, const PortalBehaviour& behaviour)
{
    Entry e = makeEntry(key);
    e.behaviour = behaviour;
    const int i = indexOf(e);
    if (i >= 0)
        m_entries[i] = e;
    else
        m_entries.append(e);
}

bool BehaviourTable::remove(const QString& key)
{
    const int i = indexOf(makeEntry(key));
    if (i < 0)
        return false;
    m_entries.removeAt(i);
    return true;
}

void BehaviourTable::clear()
{
    m_entries.clear();
}

int BehaviourTable::indexFor(const QString& urlPath) const
{
    const QString path = PortalPath::normalized(urlPath);
    int best = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry& e = m_entries[i];
        if (!matches(e, path))
            continue;
        // The most specific key wins: the longer one, and on a tie an exact key.
        if (best < 0 || e.key.size() > m_entries[best].key.size() ||
            (e.key.size() == m_entries[best].key.size() && e.kind == Entry::Kind::Exact))
            best = i;
    }
    return best;
}

std::optional<PortalBehaviour> BehaviourTable::find(const QString& urlPath) const
{
    const int i = indexFor(urlPath);
    if (i < 0)
        return std::nullopt;
    return m_entries[i].behaviour;
}

std::optional<PortalBehaviour> BehaviourTable::take(const QString& urlPath)
{
    const int i = indexFor(urlPath);
    if (i < 0)
        return std::nullopt;
    const PortalBehaviour b = m_entries[i].behaviour;
    // A behaviour with 1 use left is removed after this use, and higher counts are decremented. A
    // zero or negative count is left untouched and applies on every request. The caller receives
    // the count from before the decrement.
    if (b.times == 1)
        m_entries.removeAt(i);
    else if (b.times > 1)
        --m_entries[i].behaviour.times;
    return b;
}
