#pragma once

#include "catalogue/SheetLayout.h"
#include "catalogue/SheetOptions.h"
#include "catalogue/SheetStone.h"

#include <QImage>
#include <QVector>

#include <atomic>
#include <functional>

class QPagedPaintDevice;
class QPainter;

// Paints the pages of a selection sheet: the header (title, client, date,
// note), one card per stone (picture, names, origin, test values, verdicts,
// suppliers) and the page number. The PDF file, the printer and the print
// preview all go through paintAll(), so they show the same pages.
//
// Pictures are read from their files while their page is painted and let go
// after it: a sheet of hundreds of stones holds one page of pictures at a
// time. A stone whose picture is missing or unreadable gets the no-photo picture.
class SheetPainter
{
public:
    SheetPainter(SheetOptions options, SheetTexts texts, QVector<SheetStone> stones);

    const SheetLayout& layout() const { return m_layout; }
    int pageCount() const { return m_layout.pageCount(int(m_stones.size())); }

    // Paints one page (from 0) on a painter whose unit is the point, the
    // origin at the paper's top left corner (see paintAll).
    void paintPage(QPainter& painter, int page) const;

    // Paints every page on device, one after the other, at the device's
    // resolution; progress(pagesDone, pageCount) after each page. Returns
    // false when cancel was set (the pages so far are on the device).
    bool paintAll(QPagedPaintDevice& device, const std::atomic_bool* cancel = nullptr,
                  const std::function<void(int, int)>& progress = {}) const;

    // The family every text of the sheet is set in: it holds Latin and Chinese
    // letters, so a PDF embeds one font for both.
    static QString fontFamily();
    // Pictures go into the sheet at this resolution at most.
    static constexpr int PictureDpi = 300;

private:
    void paintHeader(QPainter& painter, int page) const;
    void paintCard(QPainter& painter, int slot, const SheetStone& stone) const;
    void paintPicture(QPainter& painter, const QRectF& room, const SheetStone& stone) const;
    QFont font(qreal points, bool bold = false) const;
    QString primaryName(const SheetStone& stone) const;

    SheetOptions m_options;
    SheetTexts m_texts;
    QVector<SheetStone> m_stones;
    SheetLayout m_layout;
    QImage m_noPhoto;
};
