#pragma once

#include "platform/LanguageManager.h"

#include <QDialog>
#include <QPointer>

class Outbox;
class QPushButton;
class QTableWidget;

// The messages waiting in the outbox for the portal: kind, when written,
// attempts and the last error, oldest first, with "Send now" (every waiting
// message, in order) and "Delete" (the selected one, unsent). Follows the
// outbox as it changes; sending runs in the outbox, so closing the window
// never stops it. Not modal.
class TfrmOutbox final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmOutbox)

public:
    TfrmOutbox(Outbox* outbox, QWidget* parent = nullptr);
    ~TfrmOutbox() override;

    QTableWidget* gridOutbox = nullptr;
    QPushButton* btnSendNow = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

    void btnSendNowClick();
    void btnDeleteClick();
    // Reads the waiting messages again.
    void refresh();

    QString translate(const QString& key) const { return lmOutboxManager.translate(key); }

private:
    void updateButtons();

    QPointer<Outbox> m_outbox;
    // The main window's files: the outbox texts are entries of "frmOutbox".
    LanguageManager lmOutboxManager;
};
