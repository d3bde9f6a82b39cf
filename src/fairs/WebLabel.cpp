/*
 * Makes a QLabel look like a link, with a pointing-hand cursor, underlined text and a fixed text
 * colour, and emits clicked() on a left-button release.
 */
#include "fairs/WebLabel.h"

#include <QMouseEvent>

WebLabel::WebLabel(QWidget* parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText); // captions come from the portal: never rich text
    QFont f = font();
    f.setUnderline(true);
    setFont(f);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, QColor(0x00, 0x33, 0x99));
    setPalette(p);
}

void WebLabel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label before release emits nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
