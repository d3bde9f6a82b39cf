#pragma once

#include "catalogue/StoneCount.h"
#include "catalogue/StoneSearch.h"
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

private:
    StoneSearch::Search m_search;
    bool m_chinese;
    int m_count = -1;
    std::unique_ptr<StoneCount> m_counter; // a count on its way; it goes first, with this source
};
