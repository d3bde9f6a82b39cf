#include "catalogue/StonePages.h"

#include "catalogue/StoneFinder.h"
#include "ui/CommonMethod.h"

StonePages::StonePages(StoneSearch::Search search, bool chinese) : m_search(std::move(search)), m_chinese(chinese) {}

int StonePages::count()
{
    if (m_count < 0)
        m_count = StoneFinder::count(m_search);
    return m_count;
}

void StonePages::readPage(ClientDataSet& page, int first, int n)
{
    StoneFinder::page(page, m_search, first, n);
    if (m_chinese)
        CommonMethod::AddDisplayFields(page, QStringLiteral("MaterialName"), QStringLiteral("CountryName"), QString(),
                                       QStringLiteral("MaterialName_CN"));
    else
        CommonMethod::AddDisplayFields(page, QStringLiteral("MaterialName"), QStringLiteral("CountryName_en"));
}
