#pragma once

#include "platform/LanguageManager.h"
#include "services/PortalCall.h"
#include "services/PortalMessage.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

// A complaint or request to the portal operator from a logged-in member,
// through the web-info service. Modal. A request the portal cannot be
// reached for waits in the outbox; one it refuses stays in the window.
class Tfrm_ContactUs final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tfrm_ContactUs)

public:
    explicit Tfrm_ContactUs(QWidget* parent = nullptr);
    ~Tfrm_ContactUs() override;

    QString ls_companyid;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* btn_submit = nullptr;
    QPushButton* btn_cancel = nullptr;

    // Checks the text and sends it on a worker thread; the answer is shown when it arrives.
    void btn_submitClick();
    bool isSending() const { return m_call != nullptr; }
    QString translate(const QString& key) const { return lmNeedsManager.translate(key); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void submitFinished(const PortalMessage& message, PortalMessage::Outcome outcome, const QString& detail,
                        const QString& error);

    QPointer<PortalCall> m_call;
    LanguageManager lmNeedsManager;
};

extern QPointer<Tfrm_ContactUs> frm_ContactUs;
