#include "ui/StatusPane.h"

#include <QMouseEvent>

StatusPane::StatusPane(QWidget* parent) : QLabel(parent)
{
    setMouseTracking(true);
}

void StatusPane::enterEvent(QEnterEvent* event)
{
    QLabel::enterEvent(event);
    Q_EMIT hovered();
}

void StatusPane::mouseMoveEvent(QMouseEvent* event)
{
    QLabel::mouseMoveEvent(event);
    Q_EMIT hovered();
}

void StatusPane::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}
