/*
 * Builds a dialog around a message and an address. An information icon sits beside the wrapped
 * text; below it is a read-only line edit holding the address with a Copy button, and under that
 * an OK button box that accepts the dialog. copyAddress puts the field's whole text on the
 * clipboard and selects it again, so the user sees what was copied. All widgets are children of
 * the dialog and are freed with it; the two kept pointers only serve the accessors.
 */
#include "ui/AddressBox.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

AddressBox::AddressBox(QWidget* parent, const QString& title, const QString& text, const QString& address,
                       const QString& copyCaption)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("AddressBox"));
    setWindowTitle(title);

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("AddressBoxIcon"));
    // The icon takes the style's message-box icon size, so it matches a standard message box on
    // the platform.
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this).pixmap(iconSize));
    auto* message = new QLabel(text, this);
    message->setObjectName(QStringLiteral("AddressBoxText"));
    message->setWordWrap(true);

    // A field rather than a label: the user can select any part of a long address and scroll through it.
    m_address = new QLineEdit(address, this);
    m_address->setObjectName(QStringLiteral("AddressBoxAddress"));
    m_address->setReadOnly(true);
    m_address->setCursorPosition(0);
    m_address->setMinimumWidth(360);
    // An empty caption falls back to "Copy".
    m_copy = new QPushButton(copyCaption.isEmpty() ? QStringLiteral("Copy") : copyCaption, this);
    m_copy->setObjectName(QStringLiteral("AddressBoxCopy"));
    // With auto-default off, Enter keeps going to OK and does not copy, even while the Copy button
    // has focus.
    m_copy->setAutoDefault(false);
    connect(m_copy, &QPushButton::clicked, this, &AddressBox::copyAddress);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->setObjectName(QStringLiteral("AddressBoxButtons"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(message, 1);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_copy);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(addressRow);
    layout->addWidget(buttons);
    // Focus and selection start on the address, so the user can copy it with the keyboard at once.
    m_address->setFocus();
    m_address->selectAll();
}

AddressBox::~AddressBox() = default;

void AddressBox::copyAddress()
{
    QGuiApplication::clipboard()->setText(m_address->text());
    // Focus returns to the field after the click took it, and the full selection shows the text
    // that went to the clipboard.
    m_address->setFocus();
    m_address->selectAll();
}
