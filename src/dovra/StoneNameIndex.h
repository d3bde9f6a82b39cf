#pragma once

#include "dovra/DovraExport.h"
#include "platform/ClientDataSet.h"

#include <QString>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <memory>
#include <optional>

// The catalogue's search index, kept in side databases next to the
// catalogue ("StoneData.names.db", "StoneData.names.text.db" and
// "StoneData.names.similar.db" beside "StoneData.db", see indexPath(),
// namesPath() and similarPath()); the catalogue itself is only read. They hold:
//  - "stones", every stone in the search's order (ReleaseDate newest first,
//    then MaterialID): "pos" INTEGER PRIMARY KEY is the place in that order,
//    then MaterialID, "shown" (1 when the search can show the stone: its
//    picture is not a ".gif") and the columns the search compares, copied as
//    they are with the catalogue's collations: MaterialName, MaterialName_CN,
//    CountryName, CountryName_en, CatalogName_en, ColorName, ColorName_en;
//    shown and each filter column (with shown) are indexed, once the order
//    is published (indexOrder());
//  - "names" (in the second file, attached to the first), a trigram index of every stone's names (rowid = pos), each
//    lower-cased exactly as the SQL function LCase does, so "the name contains
//    the text, letter case ignored" becomes a phrase lookup of the lower-cased
//    text (see matchPhrase());
//  - "similar_stones" and "spread" (in the third file, attached as "similar"):
//    every stone's category, colour family (StoneNumber::colourFamily),
//    shown mark, MaterialID, country and four test values as numbers (read
//    as StoneNumber.h reads them, catalogue units), clustered by category,
//    colour family and shown; and the spread (standard deviation) of each
//    value over the catalogue, measure 0..3 as StoneNumber::Measure. Built
//    last: the search does not wait for it (hasSimilar()).
// A search then counts and pages its rows over this narrow table, with the
// same conditions it would check on the catalogue, and reads only the shown
// page's rows from the catalogue.
//
// The index is built on a worker thread when the catalogue is new or has
// changed (its size and modification time are the stamp kept in each file):
// "stones" first, alone, then its filter indexes beside "names" (read from
// "stones") and, after the names, the similar stones' tables. A search needs the order
// before the names: "names" is used only once "stones" is there, and from
// then query() answers the searches that do not use "names"
// (stage() is Stage::Order) while the names are indexed. Until then query()
// answers nothing and the caller scans the catalogue. Main thread only,
// except the build functions.
class DOVRA_EXPORT StoneNameIndex
{
public:
    // The shortest text (in characters, after lower-casing) the name index answers.
    static constexpr int MinimumText = 3;

    static StoneNameIndex& instance();

    // How much of the index of the current catalogue query() can use now.
    enum class Stage
    {
        None,     // nothing: scan the catalogue
        Order,    // "stones" only: the names are checked row by row on it
        Complete, // "stones" and "names"
    };

    // Starts building the index of the current catalogue (Dovra::databasePath(0))
    // in the background unless a current index is there or being built. Returns at once.
    void prepare();
    // Whether query() can answer for the current catalogue now, "names" included.
    bool isReady();
    // isReady(), and the stones' order has its filter indexes: the index is complete.
    bool isIndexed();
    Stage stage();
    // Whether "similar_stones" and "spread" can be queried now.
    bool hasSimilar();
    // Whether a build is under way: query() will answer once it ends. Not
    // ready and not building: the index cannot be built for this catalogue
    // (the catalogue is missing, or its build failed), every search scans.
    bool isBuilding();
    // Waits for a build under way (tests, benchmarks); true when the index is ready.
    bool waitUntilReady(int timeoutMs);

    // The argument of "names match ?" that finds the stones whose English name
    // (column "latin", MaterialName) or Chinese name (column "cn",
    // MaterialName_CN; empty column: either) contains text, letter case
    // ignored; nothing for a text shorter than MinimumText.
    static std::optional<QString> matchPhrase(const QString& column, const QString& text);

    // Runs one query in the windows' dialect (SqlDialect.h), ? bound to params,
    // on the index database; false, rows untouched, when the index cannot
    // answer now (not built for the current catalogue, or the query failed,
    // which is logged). Starts a build when none is current.
    bool query(DataPacket& rows, const QString& sql, const QVariantList& params);

    // Ends a build under way and closes the index (end of the program, tests);
    // the next prepare() builds again what a failed build left out.
    void stop();

    // Builds the index of catalogue into indexFile and namesPath(indexFile),
    // each written to a temporary file and renamed into place once complete;
    // a part already current for the catalogue is kept. Checks stop while it
    // works. Raises DovraError, leaving no temporary file behind. Any thread.
    static void build(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop);
    // The parts of build(): "stones" and the similar stones' tables from the
    // catalogue, "names" from the published "stones" (raises DovraError when
    // indexFile holds no order of the catalogue). buildOrder() publishes
    // "stones" without its filter indexes, which indexOrder() then adds on a
    // copy that replaces it: searches use the order while its indexes are made.
    static void buildOrder(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop);
    static void indexOrder(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop);
    static void buildNames(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop);
    static void buildSimilar(const QString& catalogue, const QString& indexFile, const std::atomic<bool>& stop);
    // Whether file is a part of the index made for the catalogue stamp
    // (the stones' order with its filter indexes).
    static bool isCurrent(const QString& file, const QString& stamp);
    // Whether indexFile holds the stones' order of the catalogue stamp, its filter indexes made or not.
    static bool hasOrder(const QString& indexFile, const QString& stamp);
    // The file of "names" beside indexFile ("StoneData.names.text.db").
    static QString namesPath(const QString& indexFile);
    // The file of the similar stones' tables beside indexFile ("StoneData.names.similar.db").
    static QString similarPath(const QString& indexFile);
    // Where the index of the current catalogue is kept: beside it
    // ("Data/StoneData.names.db") where the program may write, else in the
    // user's data folder.
    static QString indexPath();
    // Size and modification time of the catalogue file; empty when it is missing.
    static QString stampOf(const QString& catalogue);

    ~StoneNameIndex();

private:
    StoneNameIndex();
    struct State;
    std::unique_ptr<State> d;
};
