#include "catalogue/CompareTable.h"

#include <utility>

namespace {
const char* const RowKeys[CompareTable::RowCount] = {
    "RowPicture",          "RowEnglishName", "RowChineseName", "RowCategory",        "RowColour",
    "RowCountry",          "RowUsage",       "RowDensity",     "RowWaterAbsorption", "RowCompressiveStrength",
    "RowFlexuralStrength", "RowSuppliers",   "RowPriceLists",  "RowBuyingLeads",     "RowVerdicts"};

int measureOf(CompareTable::Row row)
{
    switch (row) {
    case CompareTable::Row::Density:
        return CompareColumn::Density;
    case CompareTable::Row::WaterAbsorption:
        return CompareColumn::WaterAbsorption;
    case CompareTable::Row::CompressiveStrength:
        return CompareColumn::CompressiveStrength;
    case CompareTable::Row::FlexuralStrength:
        return CompareColumn::FlexuralStrength;
    default:
        return -1;
    }
}

QString orMissing(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? CompareTable::missing() : trimmed;
}

// One cell of the tab-separated text: on one line, and never a formula.
QString spreadsheetCell(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '))
        .replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    static const QString formulaStarts = QStringLiteral("=+-@");
    if (!text.isEmpty() && formulaStarts.contains(text.front()))
        text.prepend(QLatin1Char('\''));
    return text;
}
} // namespace

const QString& CompareTable::missing()
{
    static const QString mark = QStringLiteral("\u2014");
    return mark;
}

CompareTable::CompareTable(QVector<CompareColumn> columns, std::function<QString(const QString&)> translate)
    : m_columns(std::move(columns)), m_counts(m_columns.size()), m_translate(std::move(translate))
{
}

QString CompareTable::label(Row row) const
{
    return m_translate(QString::fromLatin1(RowKeys[int(row)]));
}

CompareTable::Row CompareTable::rowOf(PortalList list)
{
    switch (list) {
    case SupplierList:
        return Row::Suppliers;
    case PriceList:
        return Row::PriceLists;
    default:
        return Row::BuyingLeads;
    }
}

QString CompareTable::countText(const PortalCount& count) const
{
    switch (count.state) {
    case PortalCount::State::Known:
        return QString::number(count.count);
    case PortalCount::State::Waiting:
        return m_translate(QStringLiteral("CountWaiting"));
    case PortalCount::State::Failed:
        return m_translate(QStringLiteral("CountFailed"));
    case PortalCount::State::Offline:
        return m_translate(QStringLiteral("CountOffline"));
    }
    return missing();
}

QString CompareTable::cell(Row row, int index) const
{
    const CompareColumn& stone = m_columns.at(index);
    switch (row) {
    case Row::Picture:
        return {};
    case Row::EnglishName:
        return orMissing(stone.englishName);
    case Row::ChineseName:
        return orMissing(stone.chineseName);
    case Row::Category:
        return orMissing(stone.category);
    case Row::Colour:
        return orMissing(stone.colour);
    case Row::Country:
        return orMissing(stone.country);
    case Row::Usage:
        return orMissing(stone.usage);
    case Row::Density:
    case Row::WaterAbsorption:
    case Row::CompressiveStrength:
    case Row::FlexuralStrength:
        return orMissing(stone.testTexts[measureOf(row)]);
    case Row::Suppliers:
        return countText(m_counts.at(index)[SupplierList]);
    case Row::PriceLists:
        return countText(m_counts.at(index)[PriceList]);
    case Row::BuyingLeads:
        return countText(m_counts.at(index)[BuyLeadList]);
    case Row::Verdicts:
        return stone.verdicts.isEmpty() ? missing() : stone.verdicts.join(QLatin1Char('\n'));
    }
    return missing();
}

CompareMark CompareTable::mark(Row row, int index) const
{
    const int measure = measureOf(row);
    return measure < 0 ? CompareMark::Unknown : m_columns.at(index).marks[measure];
}

QString CompareTable::markText(CompareMark mark) const
{
    switch (mark) {
    case CompareMark::Meets:
        return m_translate(QStringLiteral("MarkMeets"));
    case CompareMark::Below:
        return m_translate(QStringLiteral("MarkBelow"));
    case CompareMark::Unknown:
        break;
    }
    return m_translate(QStringLiteral("MarkUnknown"));
}

bool CompareTable::differs(Row row) const
{
    if (row == Row::Picture || m_columns.size() < 2)
        return false;
    if (row == Row::Suppliers || row == Row::PriceLists || row == Row::BuyingLeads) {
        const PortalList list = row == Row::Suppliers ? SupplierList : row == Row::PriceLists ? PriceList : BuyLeadList;
        for (const auto& counts : m_counts) {
            if (counts[list].state != PortalCount::State::Known)
                return false;
        }
        for (const auto& counts : m_counts) {
            if (counts[list].count != m_counts.front()[list].count)
                return true;
        }
        return false;
    }
    const QString first = cell(row, 0);
    for (int i = 1; i < m_columns.size(); ++i) {
        if (cell(row, i).compare(first, Qt::CaseInsensitive) != 0)
            return true;
    }
    return false;
}

void CompareTable::setCount(int index, PortalList list, PortalCount count)
{
    if (index >= 0 && index < m_counts.size() && list >= 0 && list < PortalListCount)
        m_counts[index][list] = count;
}

PortalCount CompareTable::count(int index, PortalList list) const
{
    return m_counts.at(index)[list];
}

QString CompareTable::toTabSeparated() const
{
    QStringList lines;
    for (int r = 0; r < RowCount; ++r) {
        const Row row = Row(r);
        if (row == Row::Picture)
            continue;
        QStringList cells{spreadsheetCell(label(row))};
        for (int c = 0; c < m_columns.size(); ++c) {
            QString text = cell(row, c);
            if (row == Row::Verdicts)
                text.replace(QLatin1Char('\n'), QLatin1String("; "));
            cells.append(spreadsheetCell(text));
        }
        lines.append(cells.join(QLatin1Char('\t')));
    }
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
