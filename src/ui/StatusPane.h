#pragma once

#include <QLabel>

// A status-bar pane that reports the mouse entering or moving over it and
// clicks on it (the version pane starts the upgrade through these).
class StatusPane final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusPane)

public:
    explicit StatusPane(QWidget* parent = nullptr);

Q_SIGNALS:
    void hovered();
    void clicked();

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
