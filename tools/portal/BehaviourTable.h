#pragma once

#include "portal/PortalBehaviour.h"

#include <QList>
#include <QString>

#include <optional>

// Behaviours by path. A key ending in '/' covers that folder and every path
// below it ("Images/Country/"); a key ending in '*' covers every path that
// begins with the text before it ("Images/Country/1*"; "*" alone covers all);
// any other key covers that one path. Keys and paths compare without regard to letter case
// and to leading or doubled slashes; the query is not part of the path. The
// longest matching key wins. Not thread-safe: the owner locks.
class BehaviourTable
{
public:
    void set(const QString& key, const PortalBehaviour& behaviour); // replaces the key's behaviour
    bool remove(const QString& key);
    void clear();
    bool isEmpty() const { return m_entries.isEmpty(); }

    // The behaviour for one request to urlPath; counts the use, and forgets a
    // behaviour whose limited number of uses is spent.
    std::optional<PortalBehaviour> take(const QString& urlPath);
    std::optional<PortalBehaviour> find(const QString& urlPath) const;

private:
    struct Entry
    {
        enum class Kind
        {
            Exact,
            Folder,
            TextPrefix
        };
        QString key; // normalised: no leading or trailing '/', no trailing '*'
        Kind kind = Kind::Exact;
        PortalBehaviour behaviour;
    };
    static Entry makeEntry(const QString& key);
    static bool matches(const Entry& entry, const QString& normalizedPath);
    int indexOf(const Entry& entry) const;
    int indexFor(const QString& urlPath) const;

    QList<Entry> m_entries;
};
