#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The box shown when an address could not be opened (no browser on the
// machine): the message, the address in a read-only field the user can
// select, a Copy button that puts it on the clipboard, and OK. Opened through
// MessageBox::address, which tests intercept.
class AddressBox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AddressBox)

public:
    AddressBox(QWidget* parent, const QString& title, const QString& text, const QString& address,
               const QString& copyCaption);
    ~AddressBox() override;

    QLineEdit* addressEdit() const { return m_address; }
    QPushButton* copyButton() const { return m_copy; }

    // Puts the whole address on the clipboard.
    void copyAddress();

private:
    QLineEdit* m_address = nullptr;
    QPushButton* m_copy = nullptr;
};
