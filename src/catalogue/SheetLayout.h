#pragma once

#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// How the stones of a selection sheet are placed on its pages.
enum class SheetArrangement
{
    OnePerPage,
    Grid2x3, // two across, three down
};

// The arithmetic of a selection sheet's pages, in points (1/72 inch) from the
// top left corner of the paper: stones per page, page count, and where the
// header, the footer and each stone's card, picture and texts go. The painter
// draws into these rectangles and nothing else, so a name never runs over a
// picture and a card never over its neighbour.
class SheetLayout
{
public:
    SheetLayout(SheetArrangement arrangement, const QSizeF& paperPoints);

    static constexpr qreal Margin = 28;       // under half an inch all round, inside any printer's margin
    static constexpr qreal HeaderHeight = 78; // title, client and date, two lines of note
    static constexpr qreal FooterHeight = 20; // page number
    static constexpr qreal Gutter = 12;       // between cards

    SheetArrangement arrangement() const { return m_arrangement; }
    QSizeF paper() const { return m_paper; }
    int stonesPerPage() const;
    // At least one page, also for no stones (the sheet still says what it is).
    int pageCount(int stones) const;
    // The index of the first stone on page (from 0), and how many the page holds.
    int firstStoneOf(int page) const { return page * stonesPerPage(); }
    int stonesOn(int page, int stones) const;

    QRectF headerRect() const;
    QRectF footerRect() const;
    QRectF contentRect() const;
    // Slot from 0 to stonesPerPage() - 1, row by row.
    QRectF cardRect(int slot) const;
    // The picture takes the card's top part, the texts the rest; the two never overlap.
    QRectF pictureRect(int slot) const;
    QRectF textRect(int slot) const;

    // Text broken into at most maxLines lines no wider than width (between words,
    // anywhere in Chinese); when it needs more, the last line ends in an ellipsis.
    static QStringList wrap(const QString& text, const QFont& font, qreal width, int maxLines);
    // One line: the text, or as much as fits followed by an ellipsis.
    static QString cut(const QString& text, const QFont& font, qreal width);

private:
    SheetArrangement m_arrangement;
    QSizeF m_paper;
};
