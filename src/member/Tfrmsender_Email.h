#pragma once

#include "platform/LanguageManager.h"
#include "services/PortalCall.h"
#include "services/PortalMessage.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// Recommends the shown stone to someone by e-mail, through the portal's
// web-info service. Modal; created, shown and freed by the product window.
// A message the portal cannot be reached for waits in the outbox; one it
// refuses stays in the window.
class Tfrmsender_Email final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Tfrmsender_Email)

public:
    explicit Tfrmsender_Email(QWidget* parent = nullptr);
    ~Tfrmsender_Email() override;

    QString ps_MaterialID;
    void setPicture(const QPixmap& picture); // the picture the product window shows

    QLineEdit* edt_email = nullptr;
    QLineEdit* edt_subject = nullptr;
    QPlainTextEdit* memo1 = nullptr;
    QLabel* Image1 = nullptr;
    QPushButton* btn_ok = nullptr;
    QPushButton* btn_cancel = nullptr;

    // Checks the fields and sends on a worker thread; the answer is shown when it arrives.
    void btn_okClick();
    bool isSending() const { return m_call != nullptr; }

    QString translate(const QString& key) const { return lmSendEmailManager.translate(key); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void sendFinished(const PortalMessage& message, PortalMessage::Outcome outcome, const QString& detail,
                      const QString& error);

    QPointer<PortalCall> m_call;
    LanguageManager lmSendEmailManager;
};

extern QPointer<Tfrmsender_Email> frmsender_Email;
