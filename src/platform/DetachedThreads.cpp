#include "platform/DetachedThreads.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Threads not yet ended. Never destroyed: a thread may still end while the
// program's statics are destroyed.
struct Running
{
    std::mutex mutex;
    std::condition_variable ended;
    int threads = 0;
};

Running& running()
{
    static Running* const state = new Running;
    return *state;
}

void threadEnded()
{
    Running& state = running();
    std::lock_guard<std::mutex> lock(state.mutex);
    --state.threads;
    state.ended.notify_all();
}

} // namespace

namespace DetachedThreads {

void start(std::function<void()> work)
{
    {
        std::lock_guard<std::mutex> lock(running().mutex);
        ++running().threads;
    }
    try {
        std::thread([work = std::move(work)] {
            work();
            threadEnded();
        }).detach();
    } catch (...) {
        threadEnded(); // no thread was started
        throw;
    }
}

bool waitForAll(int timeoutMs)
{
    Running& state = running();
    std::unique_lock<std::mutex> lock(state.mutex);
    return state.ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&state] { return state.threads == 0; });
}

} // namespace DetachedThreads
