#pragma once

#include "catalogue/StoneCount.h"
#include "catalogue/StoneSearch.h"
#include "platform/ClientDataSet.h"
#include "ui/SetViewPage.h"

#include <memory>

// One catalogue search as the pager's source: counted by the database, and
// each page read and given its display fields only when it is shown. While
// the search index is being built, the count runs in the background
// (StoneCount) and the pager shows the first page at once.
class StonePages final : public SetViewPage::Source
{
public:
    // chinese: the display fields of the Chinese captions (CountryName,
    // MaterialName_CN) instead of the English ones (CountryName_en).
    StonePages(StoneSearch::Search search, bool chinese);

    int count() override; // counted once; raises DovraError
    int startCount(QObject* context, std::function<void(int)> counted) override;
    void readPage(ClientDataSet& page, int first, int n) override;

    // The display fields the cards show, added to a page of the catalogue's stones.
    static void addDisplayFields(ClientDataSet& page, bool chinese);

private:
    StoneSearch::Search m_search;
    bool m_chinese;
    int m_count = -1;
    std::unique_ptr<StoneCount> m_counter; // a count on its way; it goes first, with this source
};

// The first page of a search read before the search can be paged: by a scan
// on another thread while the stones' order of a large catalogue is built
// (StoneFinder::scanPageQuery). The pager shows it with the total
// "counting…" and no page to turn to, until the search itself replaces it
// once the order is there; a page that is not full is the whole result.
class ScannedFirstPage final : public SetViewPage::Source
{
public:
    ScannedFirstPage(DataPacket rows, bool chinese);

    int count() override; // not known before the order: -1
    int startCount(QObject* context, std::function<void(int)> counted) override;
    void readPage(ClientDataSet& page, int first, int n) override; // raises Exception past the first page

private:
    DataPacket m_rows;
    bool m_chinese;
};
