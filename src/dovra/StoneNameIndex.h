#pragma once

#include "dovra/DovraExport.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>

// A trigram index of the stone names, kept in a side database next to the
// catalogue ("StoneData.names.db" beside "StoneData.db"); the catalogue itself
// is only read. The index holds each name lower-cased exactly as the SQL
// function LCase does, so "the name contains the text, letter case ignored"
// becomes a phrase lookup of the lower-cased text. Its answer is a set of
// candidates: the caller keeps its own condition, so the rows found are exactly
// those a scan finds.
//
// The index is built on a worker thread when the catalogue is new or has
// changed (its size and modification time are the stamp kept in the index);
// until it is ready, and for texts shorter than three characters, candidates()
// answers nothing and the caller scans. Main thread only, except build().
class DOVRA_EXPORT StoneNameIndex
{
public:
    // The shortest text (in characters, after lower-casing) the index answers.
    static constexpr int MinimumText = 3;

    static StoneNameIndex& instance();

    // Starts building the index of the current catalogue (Dovra::databasePath(0))
    // in the background unless a current index is there or being built. Returns at once.
    void prepare();
    // Whether candidates() can answer for the current catalogue now.
    bool isReady();
    // Waits for a build under way (tests, benchmarks); true when the index is ready.
    bool waitUntilReady(int timeoutMs);

    // The MaterialIDs of the stones whose English name (latin) or Chinese name
    // contains text, letter case ignored; nothing when the index cannot answer.
    // Column: "latin" (MaterialName), "cn" (MaterialName_cn), or empty for either.
    std::optional<QVector<qint64>> candidates(const QString& column, const QString& text);

    // Ends a build under way and closes the index (end of the program, tests).
    void stop();

    // Builds the index of catalogue into indexFile (replaced once complete);
    // checks stop between rows. Raises DovraError. Any thread.
    static void build(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop);
    static QString indexPathFor(const QString& catalogue);
    // Size and modification time of the catalogue file; empty when it is missing.
    static QString stampOf(const QString& catalogue);

    ~StoneNameIndex();

private:
    StoneNameIndex();
    struct State;
    std::unique_ptr<State> d;
};
