#pragma once

#include "catalogue/StoneFinder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// Counts a catalogue search on a thread of its own, with connections of its
// own, while the window shows the first page: used while the search index
// is being built, when a count reads every stone, and on a large catalogue
// (StoneFinder::countIsQuick()). The count is handed to counted on context's
// thread; -1 when it failed. Destroying the object stops the count without
// waiting for its thread, which ends on its own within a hundred SQLite
// steps and the closing of its connections (tens of milliseconds when the
// last reader of a replaced index file frees its cached pages); counted is
// never called after that, nor is context touched. context outlives this
// object (the pager that owns the search's source does). The threads still
// ending are awaited with DetachedThreads::waitForAll() (the end of the
// program, tests).
class StoneCount final
{
public:
    StoneCount(StoneFinder::CountQuery query, QObject* context, std::function<void(int)> counted);
    ~StoneCount();
    StoneCount(const StoneCount&) = delete;
    StoneCount& operator=(const StoneCount&) = delete;

    // The count itself, on the calling thread: what the thread runs. Raises DovraError.
    static int run(const StoneFinder::CountQuery& query, const std::atomic_bool* cancel = nullptr);

private:
    // Shared with the thread, which outlives this object when it is stopped.
    struct Shared
    {
        std::atomic_bool cancel{false};
        std::mutex handOver; // held while the count is handed to the context, and while it is cancelled
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
