#include "member/Tfrm_ContactUs.h"

#include "member/MemberLog.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "services/Outbox.h"
#include "services/PortalCall.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

QPointer<Tfrm_ContactUs> frm_ContactUs;

Tfrm_ContactUs::Tfrm_ContactUs(QWidget* parent)
    : QDialog(parent), lmNeedsManager(QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Needs"))
{
    frm_ContactUs = this;
    setObjectName(QStringLiteral("frm_ContactUs"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Complaints"));
    auto* column = new QVBoxLayout(this);
    auto* prompt = new QLabel(QStringLiteral("Your complaint or request:"), this);
    prompt->setObjectName(QStringLiteral("lblPrompt"));
    column->addWidget(prompt);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    column->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btn_submit = new QPushButton(QStringLiteral("Submit"), this);
    btn_submit->setObjectName(QStringLiteral("btn_submit"));
    btn_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    btn_cancel->setObjectName(QStringLiteral("btn_cancel"));
    buttons->addWidget(btn_submit);
    buttons->addWidget(btn_cancel);
    column->addLayout(buttons);
    resize(460, 300);
    connect(btn_submit, &QPushButton::clicked, this, &Tfrm_ContactUs::btn_submitClick);
    connect(btn_cancel, &QPushButton::clicked, this, &QDialog::close);
}

Tfrm_ContactUs::~Tfrm_ContactUs() = default;

void Tfrm_ContactUs::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (LoginFlag == QLatin1String("Y")) {
        ls_companyid = LoginPerson ? LoginPerson->ACompanyID : QString();
        lmNeedsManager.setCurrentLanguageIndex(LanguageFlag);
        lmNeedsManager.translateComponents(this);
    }
}

void Tfrm_ContactUs::btn_submitClick()
{
    const QString content = Memo1->toPlainText().trimmed();
    if (content.isEmpty()) {
        MessageBox::information(this, translate(QStringLiteral("Contentcannotbeempty")));
        Memo1->setFocus();
        return;
    }
    if (m_call)
        return; // one request at a time
    const PortalMessage message = PortalMessage::complaint(ls_companyid, content);
    auto outcome = std::make_shared<PortalMessage::Outcome>(PortalMessage::Outcome::Refused);
    auto detail = std::make_shared<QString>();
    btn_submit->setEnabled(false);
    // Sent on a worker: the window stays usable, and closing it cancels the call.
    m_call = PortalCall::start(
        this, [=](const std::atomic_bool* cancel) { *outcome = message.send(cancel, detail.get()); },
        [this, message, outcome, detail](const QString& error) { submitFinished(message, *outcome, *detail, error); });
}

void Tfrm_ContactUs::submitFinished(const PortalMessage& message, PortalMessage::Outcome outcome, const QString& detail,
                                    const QString& error)
{
    btn_submit->setEnabled(true);
    if (error.isEmpty() && outcome == PortalMessage::Outcome::Unreachable) {
        // Not lost: it waits in the outbox and goes when the portal can be reached.
        qCInfo(lcMember).noquote() << "Tfrm_ContactUs: the portal cannot be reached (" + detail +
                                          "); the request waits in the outbox";
        try {
            Outbox::keep(message);
        } catch (const Exception& e) {
            DiagnosticLog::error(lcMember(), DiagnosticLog::where(u"Tfrm_ContactUs", u"btn_submitClick"), e);
            MessageBox::error(this, translate(QStringLiteral("Requestnotsent")));
            return;
        }
        MessageBox::information(this, translate(QStringLiteral("Savedinoutbox")));
        close();
        return;
    }
    if (!error.isEmpty()) {
        // The technical detail (the address, the socket's error) is for the log; the user is told plainly.
        DiagnosticLog::error(lcMember(), DiagnosticLog::where(u"Tfrm_ContactUs", u"btn_submitClick"), error);
        MessageBox::error(this, translate(QStringLiteral("Requestnotsent")));
        return;
    }
    if (outcome == PortalMessage::Outcome::Accepted) {
        MessageBox::information(this, translate(QStringLiteral("Successfulrequestsubmission")));
        close();
    } else {
        MessageBox::information(this, translate(QStringLiteral("Failuretosubmittherequest")));
    }
}

void Tfrm_ContactUs::closeEvent(QCloseEvent* event)
{
    if (m_call)
        m_call->cancel();
    QDialog::closeEvent(event);
}
