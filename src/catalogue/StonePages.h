#pragma once

#include "catalogue/StoneSearch.h"
#include "ui/SetViewPage.h"

// One catalogue search as the pager's source: counted by the database, and
// each page read and given its display fields only when it is shown.
class StonePages final : public SetViewPage::Source
{
public:
    // chinese: the display fields of the Chinese captions (CountryName,
    // MaterialName_CN) instead of the English ones (CountryName_en).
    StonePages(StoneSearch::Search search, bool chinese);

    int count() override; // counted once; raises DovraError
    void readPage(ClientDataSet& page, int first, int n) override;

private:
    StoneSearch::Search m_search;
    bool m_chinese;
    int m_count = -1;
};
