#pragma once

#include "catalogue/StoneFinder.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QObject;

// Runs one statement of the catalogue's search (a StoneFinder::StandaloneQuery)
// on a thread of its own, with connections of its own, and hands its rows to
// arrived on context's thread: std::nullopt when it failed (logged).
// Destroying the object stops the statement without waiting for its thread
// (DetachedThreads), which ends on its own within a hundred SQLite steps and
// the closing of its connections; arrived is never called after that, nor
// is context touched. context outlives this object.
class BackgroundStoneQuery final
{
public:
    using Arrived = std::function<void(std::optional<DataPacket> rows)>;

    BackgroundStoneQuery(StoneFinder::StandaloneQuery query, QObject* context, Arrived arrived);
    ~BackgroundStoneQuery();
    BackgroundStoneQuery(const BackgroundStoneQuery&) = delete;
    BackgroundStoneQuery& operator=(const BackgroundStoneQuery&) = delete;

    // The statement itself, on the calling thread: what the thread runs. Raises DovraError.
    static DataPacket run(const StoneFinder::StandaloneQuery& query, const std::atomic_bool* cancel = nullptr);

private:
    // Shared with the thread, which outlives this object when it is stopped.
    struct Shared
    {
        std::atomic_bool cancel{false};
        std::mutex handOver; // held while the rows are handed to the context, and while it is cancelled
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
