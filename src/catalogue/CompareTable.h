#pragma once

#include "catalogue/CompareColumn.h"

#include <QString>
#include <QVector>

#include <array>
#include <functional>

// What one portal list says about one stone in the compare window.
struct PortalCount
{
    enum class State
    {
        Waiting, // asked, no answer yet
        Known,
        Failed,  // the call failed or its answer could not be read
        Offline, // not asked: no connection
    };
    State state = State::Waiting;
    int count = 0;
};

// The compare window's table without widgets: stones in columns, one row per
// thing compared, the rows whose columns differ, and the table as
// tab-separated text for a spreadsheet. Texts come from the window's language
// file through translate. A value that is missing or unreadable reads as the
// missing mark "—", never as 0.
class CompareTable
{
public:
    enum class Row
    {
        Picture,
        EnglishName,
        ChineseName,
        Category,
        Colour,
        Country,
        Usage,
        Density,
        WaterAbsorption,
        CompressiveStrength,
        FlexuralStrength,
        Suppliers,
        PriceLists,
        BuyingLeads,
        Verdicts,
    };
    static constexpr int RowCount = int(Row::Verdicts) + 1;

    // The portal's three lists, counted per stone.
    enum PortalList
    {
        SupplierList,
        PriceList,
        BuyLeadList,
        PortalListCount
    };

    static const QString& missing(); // "—"

    CompareTable(QVector<CompareColumn> columns, std::function<QString(const QString&)> translate);

    int columnCount() const { return int(m_columns.size()); }
    const CompareColumn& column(int index) const { return m_columns.at(index); }
    const QVector<CompareColumn>& columns() const { return m_columns; }

    QString label(Row row) const;
    QString cell(Row row, int column) const;
    // The fitness mark of a test value row; Unknown for every other row.
    CompareMark mark(Row row, int column) const;
    QString markText(CompareMark mark) const;
    // Whether the row's columns do not all show the same. The picture never
    // differs; the portal counts only once every count of the row is known.
    bool differs(Row row) const;

    void setCount(int column, PortalList list, PortalCount count);
    PortalCount count(int column, PortalList list) const;
    static Row rowOf(PortalList list);

    // Every row but the picture, one line each: the row's name, then one cell
    // per stone, separated by tabs. A cell's tabs and line breaks become
    // blanks, and a cell that a spreadsheet would take as a formula is
    // written behind an apostrophe.
    QString toTabSeparated() const;

private:
    QString countText(const PortalCount& count) const;

    QVector<CompareColumn> m_columns;
    QVector<std::array<PortalCount, PortalListCount>> m_counts;
    std::function<QString(const QString&)> m_translate;
};
