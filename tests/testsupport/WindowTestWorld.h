#pragma once

#include "MessageBoxAnswers.h"

#include <QList>
#include <QStringList>

// The program's test hooks for one window test. Made, it starts the test
// from a clean state: message boxes answered and recorded (MessageBoxAnswers),
// addresses recorded instead of opened in a browser, the shared state and the
// window links (ui/WindowLinks) empty. The test opts into the rest below, or
// sets a file dialog chooser, clock or process handler itself. Gone, it puts
// every one of these hooks back, whoever set it.
//
// A test of one feature's window that needs another feature's window (My
// Stones opening the product window) calls connectFeatureLinks()
// (app/FeatureLinks.h) after making the world.
class WindowTestWorld
{
    Q_DISABLE_COPY_MOVE(WindowTestWorld)

public:
    WindowTestWorld();
    ~WindowTestWorld();

    // The message boxes shown, oldest first.
    const QList<MessageBox::Shown>& boxes() const { return m_boxes.boxes(); }
    MessageBoxAnswers& messageBoxes() { return m_boxes; }
    // The addresses the program asked the browser to open, oldest first.
    const QStringList& openedUrls() const { return m_opened; }
    // No browser on the machine: every address is still recorded, and fails to open.
    void setBrowserMissing(bool missing) { m_browserMissing = missing; }

    // The system reports a connection (or none) for the rest of the test.
    void setConnected(bool connected);
    // No picture threads: every page of cards settles as soon as it is shown.
    void settlePicturesAtOnce();

private:
    MessageBoxAnswers m_boxes;
    QStringList m_opened;
    bool m_browserMissing = false;
};
