#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

class QWidget;

// What a person would see wrong in a window on a real screen: a window that
// is one flat colour (black, or never painted), a picture on the screen that
// is not what the window drew, and texts that do not fit where they stand.
namespace ScreenCheck {

// True when at least share of the picture's pixels have one colour (channels
// compared at 4 bits, so a faint gradient still counts as one colour).
bool isOneColour(const QImage& picture, double share = 0.995);

// The share (0..1) of pixels that differ visibly between what the screen shows
// and what the window drew into a picture of its own; the two are compared at
// the smaller of their sizes.
double difference(const QImage& onScreen, const QImage& drawn);

// The visible texts of a window that are cut: a label, button, check box,
// radio button or group box title whose text is wider than the room it has,
// a read-only field whose text is wider than the field, a word-wrapped
// label taller than its room, and a text widget that sticks
// out of the window. Each entry names the widget and its text. Only the
// widgets inside root are looked at (a window, or one part of it).
QStringList cutTexts(const QWidget* root);

} // namespace ScreenCheck
