#pragma once

#include <QString>

#include <functional>

class QWidget;

// The program's message boxes. Tests install an interceptor that sees every
// box instead of the user and gives the answer; no dialog is shown then.
namespace MessageBox {

enum class Kind
{
    Information, // plain box with an OK button
    Warning,
    Error,
    YesNo,   // question; the answer is Yes or No
    Address, // an address the program could not open: shown selectable, with a Copy button
};

struct Shown
{
    Kind kind;
    QString caption;
    QString text;
    QString address = {}; // Address boxes only
};

// Returns true for Yes (YesNo) or OK (the others).
using Interceptor = std::function<bool(const Shown& box)>;
void setInterceptor(Interceptor interceptor); // empty = real dialogs

void information(QWidget* parent, const QString& text, const QString& caption = {});
void warning(QWidget* parent, const QString& text, const QString& caption = {});
void error(QWidget* parent, const QString& text, const QString& caption = {});
bool question(QWidget* parent, const QString& text, const QString& caption = {});
// Tells the user that address could not be opened and offers it to copy
// (copyCaption is the Copy button's text, in the caller's language).
void address(QWidget* parent, const QString& text, const QString& address, const QString& copyCaption,
             const QString& caption = {});

} // namespace MessageBox
