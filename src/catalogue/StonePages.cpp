#include "catalogue/StonePages.h"

#include "catalogue/StoneFinder.h"
#include "platform/Exception.h"
#include "ui/CommonMethod.h"

StonePages::StonePages(StoneSearch::Search search, bool chinese) : m_search(std::move(search)), m_chinese(chinese) {}

int StonePages::count()
{
    if (m_count < 0)
        m_count = StoneFinder::count(m_search);
    return m_count;
}

int StonePages::startCount(QObject* context, std::function<void(int)> counted)
{
    if (m_count >= 0 || StoneFinder::countIsQuick())
        return count();
    // StoneCount calls back on the context's thread, never once it is gone
    // with this source: this is alive when it does.
    auto arrived = [this, counted = std::move(counted)](int found) {
        if (found >= 0) {
            m_count = found;
        } else {
            // The background count failed (logged): counted here instead.
            try {
                found = count();
            } catch (const Exception&) {
            }
        }
        counted(found);
    };
    m_counter = std::make_unique<StoneCount>(StoneFinder::countQuery(m_search), context, std::move(arrived));
    return -1;
}

void StonePages::readPage(ClientDataSet& page, int first, int n)
{
    StoneFinder::page(page, m_search, first, n);
    addDisplayFields(page, m_chinese);
}

void StonePages::addDisplayFields(ClientDataSet& page, bool chinese)
{
    if (chinese)
        CommonMethod::AddDisplayFields(page, QStringLiteral("MaterialName"), QStringLiteral("CountryName"), QString(),
                                       QStringLiteral("MaterialName_CN"));
    else
        CommonMethod::AddDisplayFields(page, QStringLiteral("MaterialName"), QStringLiteral("CountryName_en"));
}

ScannedFirstPage::ScannedFirstPage(DataPacket rows, bool chinese) : m_rows(std::move(rows)), m_chinese(chinese) {}

int ScannedFirstPage::count()
{
    return -1;
}

int ScannedFirstPage::startCount(QObject* context, std::function<void(int)> counted)
{
    Q_UNUSED(context)
    Q_UNUSED(counted)
    return -1; // the search that replaces this source counts
}

void ScannedFirstPage::readPage(ClientDataSet& page, int first, int n)
{
    // The pager offers no other page while the total is being counted.
    if (first != 0)
        throw Exception(QStringLiteral("only the first page of this search has been read"));
    DataPacket rows = m_rows;
    if (n >= 0 && rows.records.size() > n)
        rows.records.resize(n);
    page.setData(rows);
    StonePages::addDisplayFields(page, m_chinese);
}
