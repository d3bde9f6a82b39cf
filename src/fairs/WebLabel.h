#pragma once

#include <QLabel>

// A link label: underlined text that reports a left click. What a click
// opens is decided by the window at the moment of the click, so that a
// login after the label was filled is used.
class WebLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WebLabel)

public:
    explicit WebLabel(QWidget* parent = nullptr);

    void click() { Q_EMIT clicked(); } // as the user's click

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};
