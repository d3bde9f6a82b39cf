#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QThreadPool;

// The country flags 0..237 the windows show, kept in the "country" cache
// folder. The missing ones are fetched from the portal ("Images/Country/<n>.jpg")
// in the background, several at once, each request with a time-out and the
// whole within a bound; start() returns at once, so a slow or silent portal
// never holds up a window. Each flag that arrives is announced on the main
// thread, by the fetch and by CountryFlagArrivals for the windows that show
// flags. Failures are swallowed: a flag not fetched now is fetched at the next
// start. Made and started on the main thread; destroying it cancels the
// transfers in flight and joins its threads.
class CountryFlagFetch final : public QObject
{
    Q_OBJECT

public:
    static constexpr int CountryCount = 238;
    static constexpr int FetchThreads = 16;
    static constexpr int RequestTimeoutMs = 2500; // one request of one flag
    static constexpr int DefaultBoundMs = 60000;  // the whole fetch, in the background

    explicit CountryFlagFetch(QObject* parent = nullptr);
    ~CountryFlagFetch() override;

    // Starts fetching the flags missing from the folder; returns how many are
    // missing (0: nothing to do, nothing started). Past boundMs the fetch is
    // cancelled. Once per object.
    int start(int boundMs = DefaultBoundMs);
    // Transfers in flight give up at once, flags not begun are not asked for.
    void cancel();
    // True while flags are being fetched (or given up, not yet ended).
    bool isRunning() const;
    // Waits for the end of the fetch, at most waitMs (-1: until it ends);
    // false when the time ran out first.
    bool wait(int waitMs = -1);

    int missingCount() const;
    int fetchedCount() const;

Q_SIGNALS:
    // On the main thread: the flag of country is now in the folder as file.
    void flagArrived(int country, const QString& file);
    // On the main thread, once, when every flag was fetched or given up.
    void finished(int fetched, int missing);

private:
    struct Progress;
    std::shared_ptr<Progress> m_progress;
    std::unique_ptr<QThreadPool> m_pool;
    bool m_started = false;
};

// Announces every flag a fetch brings, on the main thread: windows showing a
// country whose flag was missing connect here and show it when it arrives.
class CountryFlagArrivals final : public QObject
{
    Q_OBJECT

public:
    static CountryFlagArrivals& instance();

Q_SIGNALS:
    void arrived(const QString& file);

private:
    CountryFlagArrivals() = default;
};
