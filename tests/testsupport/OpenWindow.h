#pragma once

#include <QSize>
#include <QTest>
#include <QWidget>

#include <functional>
#include <memory>

// A window of the test's own: not freed when it closes, resized (an invalid
// size keeps the window's own), prepared by the test (filled, initialised)
// before it is shown, then shown.
template <typename Window>
std::unique_ptr<Window> openWindow(const QSize& size = QSize(960, 620),
                                   const std::function<void(Window&)>& prepare = {})
{
    auto window = std::make_unique<Window>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    if (size.isValid())
        window->resize(size);
    if (prepare)
        prepare(*window);
    window->show();
    return window;
}

// The same, once the window is exposed on the screen; null when it never is.
template <typename Window>
std::unique_ptr<Window> openExposedWindow(const QSize& size = QSize(960, 620),
                                          const std::function<void(Window&)>& prepare = {})
{
    auto window = openWindow<Window>(size, prepare);
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}
