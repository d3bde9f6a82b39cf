#pragma once

#include "ui/CardView.h"

#include <QPoint>
#include <QRect>

// The centre of the cell of a field (letter case ignored) on a card, in the
// view's viewport coordinates; (-1, -1) when the card has no such cell.
inline QPoint cellCentre(CardView& view, int record, const QString& field)
{
    const QRect card = view.cardRect(record);
    for (int y = card.top(); y <= card.bottom(); y += 2) {
        for (int x = card.left(); x <= card.right(); x += 2) {
            const CardView::Hit hit = view.hitTest(QPoint(x, y));
            if (!hit.row || hit.row->fieldName.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            QRect area(QPoint(x, y), QSize(1, 1));
            while (view.hitTest(area.topRight() + QPoint(1, 0)).row == hit.row)
                area.setRight(area.right() + 1);
            while (view.hitTest(area.bottomLeft() + QPoint(0, 1)).row == hit.row)
                area.setBottom(area.bottom() + 1);
            return area.center();
        }
    }
    return {-1, -1};
}
