#pragma once

#include "catalogue/BackgroundStoneQuery.h"
#include "catalogue/StoneFinder.h"

#include <functional>

class QObject;

// Counts a catalogue search on a thread of its own (BackgroundStoneQuery)
// while the window shows the first page: used while the search index is
// being built, when a count reads every stone, and on a large catalogue
// (StoneFinder::countIsQuick()). The count is handed to counted on context's
// thread; -1 when it failed. Destroying the object stops the count without
// waiting for its thread (tens of milliseconds when the last reader of a
// replaced index file frees its cached pages); counted is never called after
// that. The threads still ending are awaited with DetachedThreads::waitForAll()
// (the end of the program, tests).
class StoneCount final
{
public:
    StoneCount(StoneFinder::StandaloneQuery query, QObject* context, std::function<void(int)> counted);

    // The count itself, on the calling thread: what the thread runs. Raises DovraError.
    static int run(const StoneFinder::StandaloneQuery& query, const std::atomic_bool* cancel = nullptr);

private:
    static int countIn(const DataPacket& rows);

    BackgroundStoneQuery m_query;
};
