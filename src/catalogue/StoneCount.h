#pragma once

#include "catalogue/StoneFinder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class QObject;

// Counts a catalogue search on a thread of its own, with connections of its
// own, while the window shows the first page: used while the search index
// is being built, when a count reads every stone, and on a large catalogue
// (StoneFinder::countIsQuick()). The count is handed to
// counted on context's thread; -1 when it failed. Destroying the object
// stops the count and waits for its thread (within a hundred SQLite steps);
// counted is never called after that. context outlives this object (the
// pager that owns the search's source does).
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
    std::atomic_bool m_cancel{false};
    // False once this object is gone: a count already queued to the context is then dropped.
    std::shared_ptr<std::atomic_bool> m_alive = std::make_shared<std::atomic_bool>(true);
    std::thread m_thread;
};
