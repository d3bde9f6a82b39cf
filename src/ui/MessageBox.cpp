#include "ui/MessageBox.h"

#include "ui/AddressBox.h"
#include "ui/ModalDialogs.h"

#include <QApplication>
#include <QMessageBox>

namespace {
MessageBox::Interceptor& interceptor()
{
    static MessageBox::Interceptor i;
    return i;
}

QString titleOf(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

bool show(QWidget* parent, MessageBox::Kind kind, const QString& text, const QString& caption)
{
    const QString title = titleOf(caption);
    const ModalDialogs::Open open;
    if (interceptor())
        return interceptor()(MessageBox::Shown{kind, title, text});
    switch (kind) {
    case MessageBox::Kind::Information:
        QMessageBox::information(parent, title, text);
        return true;
    case MessageBox::Kind::Warning:
        QMessageBox::warning(parent, title, text);
        return true;
    case MessageBox::Kind::Error:
        QMessageBox::critical(parent, title, text);
        return true;
    case MessageBox::Kind::YesNo:
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    case MessageBox::Kind::Address:
        break; // shown by address(), which has the address to offer
    }
    return false;
}
} // namespace

namespace MessageBox {

void setInterceptor(Interceptor i)
{
    interceptor() = std::move(i);
}

void information(QWidget* parent, const QString& text, const QString& caption)
{
    show(parent, Kind::Information, text, caption);
}

void warning(QWidget* parent, const QString& text, const QString& caption)
{
    show(parent, Kind::Warning, text, caption);
}

void error(QWidget* parent, const QString& text, const QString& caption)
{
    show(parent, Kind::Error, text, caption);
}

bool question(QWidget* parent, const QString& text, const QString& caption)
{
    return show(parent, Kind::YesNo, text, caption);
}

void address(QWidget* parent, const QString& text, const QString& address, const QString& copyCaption,
             const QString& caption)
{
    const QString title = titleOf(caption);
    const ModalDialogs::Open open;
    if (interceptor()) {
        interceptor()(Shown{Kind::Address, title, text, address});
        return;
    }
    AddressBox box(parent, title, text, address, copyCaption);
    box.exec();
}

} // namespace MessageBox
