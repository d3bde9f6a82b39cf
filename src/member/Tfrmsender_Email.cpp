#include "member/Tfrmsender_Email.h"

#include "member/EmailFormat.h"
#include "member/MemberLog.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "services/Outbox.h"
#include "services/PortalCall.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

QPointer<Tfrmsender_Email> frmsender_Email;

Tfrmsender_Email::Tfrmsender_Email(QWidget* parent)
    : QDialog(parent),
      lmSendEmailManager(QStringLiteral("Mui\\1033\\EnSendEmail"), QStringLiteral("Mui\\2052\\SendEmail"))
{
    frmsender_Email = this;
    setObjectName(QStringLiteral("frmsender_Email"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Recommend to friends"));

    auto* grid = new QGridLayout(this);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(158, 235);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::StyledPanel);
    grid->addWidget(Image1, 0, 0, 4, 1);

    auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    edt_email = new QLineEdit(this);
    edt_email->setObjectName(QStringLiteral("edt_email"));
    edt_subject = new QLineEdit(QStringLiteral("I found this a good stone, it is recommended to you"), this);
    edt_subject->setObjectName(QStringLiteral("edt_subject"));
    memo1 = new QPlainTextEdit(this);
    memo1->setObjectName(QStringLiteral("memo1"));
    grid->addWidget(label(QStringLiteral("lbl_email"), QStringLiteral("Email:")), 0, 1);
    grid->addWidget(edt_email, 0, 2);
    grid->addWidget(label(QStringLiteral("lbl_subject"), QStringLiteral("Subject:")), 1, 1);
    grid->addWidget(edt_subject, 1, 2);
    grid->addWidget(label(QStringLiteral("lbl_content"), QStringLiteral("Content:")), 2, 1, Qt::AlignTop);
    grid->addWidget(memo1, 2, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_ok = new QPushButton(QStringLiteral("Send"), this);
    btn_ok->setObjectName(QStringLiteral("btn_ok"));
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    buttons->addWidget(btn_ok);
    buttons->addWidget(btn_cancel);
    grid->addLayout(buttons, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    resize(560, 280);

    edt_email->installEventFilter(this);
    edt_subject->installEventFilter(this);
    connect(btn_ok, &QPushButton::clicked, this, &Tfrmsender_Email::btn_okClick);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::close);

    lmSendEmailManager.setCurrentLanguageIndex(LanguageFlag);
    lmSendEmailManager.translateComponents(this);
}

Tfrmsender_Email::~Tfrmsender_Email() = default;

void Tfrmsender_Email::setPicture(const QPixmap& picture)
{
    Image1->setPixmap(picture);
}

bool Tfrmsender_Email::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edt_email) {
                edt_subject->setFocus();
                return true;
            }
            if (watched == edt_subject) {
                memo1->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Tfrmsender_Email::btn_okClick()
{
    const QString email = edt_email->text().trimmed();
    if (email.isEmpty()) {
        MessageBox::information(this, translate(QStringLiteral("emailcannotbeempty")));
        edt_email->setFocus();
        return;
    }
    if (!IsEmailFormat(email)) {
        MessageBox::information(this, translate(QStringLiteral("Emailformaterror")));
        edt_email->setFocus();
        return;
    }
    if (edt_subject->text().trimmed().isEmpty()) {
        MessageBox::information(this, translate(QStringLiteral("subjectcannotbeempty")));
        edt_subject->setFocus();
        return;
    }
    const QString flg = lmSendEmailManager.currentLanguageIndex() == 1 ? QStringLiteral("B") : QStringLiteral("A");
    if (m_call)
        return; // one message at a time
    // The address goes as typed; only the check above trims it.
    const PortalMessage message = PortalMessage::recommendation(
        ps_MaterialID, edt_email->text(), edt_subject->text().trimmed(), memo1->toPlainText().trimmed(), flg);
    auto outcome = std::make_shared<PortalMessage::Outcome>(PortalMessage::Outcome::Refused);
    auto detail = std::make_shared<QString>();
    btn_ok->setEnabled(false);
    // Sent on a worker: the window stays usable, and closing it cancels the call.
    m_call = PortalCall::start(
        this, [=](const std::atomic_bool* cancel) { *outcome = message.send(cancel, detail.get()); },
        [this, message, outcome, detail](const QString& error) { sendFinished(message, *outcome, *detail, error); });
}

void Tfrmsender_Email::sendFinished(const PortalMessage& message, PortalMessage::Outcome outcome, const QString& detail,
                                    const QString& error)
{
    btn_ok->setEnabled(true);
    if (error.isEmpty() && outcome == PortalMessage::Outcome::Unreachable) {
        // Not lost: it waits in the outbox and goes when the portal can be reached.
        qCInfo(lcMember).noquote() << "Tfrmsender_Email: the portal cannot be reached (" + detail +
                                          "); the recommendation waits in the outbox";
        try {
            Outbox::keep(message);
        } catch (const Exception& e) {
            DiagnosticLog::error(lcMember(), DiagnosticLog::where(u"Tfrmsender_Email", u"btn_okClick"), e);
            MessageBox::error(this, translate(QStringLiteral("Sendfailed")) + e.message());
            return;
        }
        MessageBox::information(this, translate(QStringLiteral("Savedinoutbox")));
        close();
        return;
    }
    if (!error.isEmpty()) {
        DiagnosticLog::error(lcMember(), DiagnosticLog::where(u"Tfrmsender_Email", u"btn_okClick"), error);
        MessageBox::error(this, translate(QStringLiteral("Sendfailed")) + error);
        return;
    }
    if (outcome == PortalMessage::Outcome::Accepted) {
        MessageBox::information(this, translate(QStringLiteral("Sentsuccessfully")));
        close();
        return;
    }
    // The portal refused the message: say so, the window stays open for another try.
    MessageBox::error(this, translate(QStringLiteral("Sendfailed")) + translate(QStringLiteral("Sendrefused")));
}

void Tfrmsender_Email::closeEvent(QCloseEvent* event)
{
    if (m_call)
        m_call->cancel();
    QDialog::closeEvent(event);
}
