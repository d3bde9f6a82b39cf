#include "catalogue/SheetLayout.h"

#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace {
constexpr int GridColumns = 2;
constexpr int GridRows = 3;
constexpr qreal PictureGap = 6;
// A few hundredths of a point of room, so that rounding in the measure never lets a line reach past its width.
constexpr qreal Slack = 0.5;
} // namespace

SheetLayout::SheetLayout(SheetArrangement arrangement, const QSizeF& paperPoints)
    : m_arrangement(arrangement), m_paper(paperPoints)
{
}

int SheetLayout::stonesPerPage() const
{
    return m_arrangement == SheetArrangement::OnePerPage ? 1 : GridColumns * GridRows;
}

int SheetLayout::pageCount(int stones) const
{
    if (stones <= 0)
        return 1;
    return (stones + stonesPerPage() - 1) / stonesPerPage();
}

int SheetLayout::stonesOn(int page, int stones) const
{
    return std::clamp(stones - firstStoneOf(page), 0, stonesPerPage());
}

QRectF SheetLayout::headerRect() const
{
    return {Margin, Margin, m_paper.width() - 2 * Margin, HeaderHeight};
}

QRectF SheetLayout::footerRect() const
{
    return {Margin, m_paper.height() - Margin - FooterHeight, m_paper.width() - 2 * Margin, FooterHeight};
}

QRectF SheetLayout::contentRect() const
{
    const qreal top = headerRect().bottom() + Gutter;
    const qreal bottom = footerRect().top() - Gutter;
    return {Margin, top, m_paper.width() - 2 * Margin, std::max<qreal>(0, bottom - top)};
}

QRectF SheetLayout::cardRect(int slot) const
{
    const QRectF content = contentRect();
    if (m_arrangement == SheetArrangement::OnePerPage)
        return content;
    const int column = slot % GridColumns;
    const int row = slot / GridColumns;
    const qreal width = (content.width() - Gutter * (GridColumns - 1)) / GridColumns;
    const qreal height = (content.height() - Gutter * (GridRows - 1)) / GridRows;
    return {content.left() + column * (width + Gutter), content.top() + row * (height + Gutter), width, height};
}

QRectF SheetLayout::pictureRect(int slot) const
{
    const QRectF card = cardRect(slot);
    // A 4:3 picture across the card, but never more than its share of the card's height.
    const qreal share = m_arrangement == SheetArrangement::OnePerPage ? 0.55 : 0.45;
    const qreal height = std::min(card.width() * 3 / 4, card.height() * share);
    return {card.left(), card.top(), card.width(), height};
}

QRectF SheetLayout::textRect(int slot) const
{
    const QRectF card = cardRect(slot);
    const qreal top = pictureRect(slot).bottom() + PictureGap;
    return {card.left(), top, card.width(), std::max<qreal>(0, card.bottom() - top)};
}

QStringList SheetLayout::wrap(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty() || maxLines <= 0)
        return lines;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    const qreal room = std::max<qreal>(0, width - Slack);
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(room);
        if (lines.size() == maxLines - 1) {
            // The last line allowed takes the rest, cut to fit.
            lines << cut(text.mid(line.textStart()).trimmed(), font, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

QString SheetLayout::cut(const QString& text, const QFont& font, qreal width)
{
    const QFontMetricsF metrics(font);
    return metrics.elidedText(text, Qt::ElideRight, std::max<qreal>(0, width - Slack));
}
