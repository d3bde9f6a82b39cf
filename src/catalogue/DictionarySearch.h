#pragma once

#include "localdb/SqlCondition.h"
#include "localdb/SqlSelect.h"

#include <QList>
#include <QString>
#include <QStringList>

class ClientDataSet;

// Searching and paging the Chinese-English stone name dictionary
// (Varnelle_ChineseToEnglish of the stone data). A search fixes one condition
// and counts its matches; every page is then read with that same condition
// and the same order, 22 rows at a time:
//
//   DictionarySearch search;
//   search.search({QString(), QStringLiteral("white"), QString(), QStringLiteral("Marble")}, rows);
//   search.next(rows);          // matches 23 to 44
//   search.indicator();         // "23/131"
//
// Typed texts travel as bound values, so an apostrophe, '%', '_' or "--" is
// only ever searched for. A failed read raises (DovraError) and leaves the
// search, its page and the rows as they were.
class DictionarySearch
{
public:
    static constexpr int PageSize = 22;

    struct Criteria
    {
        QString chineseName;
        QString englishName;
        QString code;
        QString stoneType; // the type's English value; empty for all types
    };

    struct ButtonStates
    {
        bool first = false;
        bool prior = false;
        bool next = false;
        bool last = false;
    };

    // The columns a page holds.
    static const QStringList& columns();
    // Each non-empty name or code (trimmed) contained in its column, letter
    // case ignored for Latin letters; the type compared with the stored type.
    static SqlCondition condition(const Criteria& criteria);
    // Page page (from 0) of the matches of condition, by English name.
    static SqlSelect pageQuery(const SqlCondition& condition, int page);
    // The number of matches of condition.
    static int countMatches(const SqlCondition& condition);

    // A new search: reads the first page into rows and counts the matches
    // (with count(*) when the first page is full).
    void search(const Criteria& criteria, ClientDataSet& rows);

    // Paging within the last search; nothing happens before a search or
    // without matches.
    void first(ClientDataSet& rows) { showPage(0, rows); }
    void prior(ClientDataSet& rows) { showPage(m_page - 1, rows); }
    void next(ClientDataSet& rows) { showPage(m_page + 1, rows); }
    void last(ClientDataSet& rows) { showPage(pageCount() - 1, rows); }
    // page is clamped into the pages of the search.
    void showPage(int page, ClientDataSet& rows);
    // A page number as the user typed it (counted from 1). A number before
    // the first or beyond the last page goes to that page; text that is not
    // a number stays on the page shown. Returns the page shown (from 0).
    int goTo(const QString& typed, ClientDataSet& rows);

    bool hasSearched() const { return m_searched; }
    int matchCount() const { return m_count; }
    int page() const { return m_page; }
    int pageCount() const { return (m_count + PageSize - 1) / PageSize; }
    // "(p×22+1)/n" for page p of n matches; "0/0" without matches; empty before the first search.
    QString indicator() const;
    ButtonStates buttonStates() const;
    const SqlCondition& currentCondition() const { return m_condition; }
    // The query of the page shown, with ? for the typed values.
    QString lastQuery() const { return m_lastQuery; }

    // The given records of rows (numbers from 0), in the rows' order, as
    // tab-separated lines of the given fields. Tabs and line breaks within a
    // value become blanks, so that every record stays one line.
    static QString rowsAsText(const ClientDataSet& rows, QList<int> records, const QStringList& fields);

private:
    void readPage(int page, ClientDataSet& rows);

    SqlCondition m_condition;
    QString m_lastQuery;
    int m_count = 0;
    int m_page = 0;
    bool m_searched = false;
};
