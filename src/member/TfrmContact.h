#pragma once

#include "platform/LanguageManager.h"

#include <QDialog>
#include <QPointer>

class QLabel;

// The portal operator's contact details in the language of the run, and a
// link to the page for submitting new stones. Modal.
class TfrmContact final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmContact)

public:
    explicit TfrmContact(QWidget* parent = nullptr);
    ~TfrmContact() override;

    QString Url; // the new-stone page, once a link was used
    QWidget* panel_Cn = nullptr;
    QWidget* panel_En = nullptr;
    QLabel* sWebLabel1 = nullptr;
    QLabel* sWebLabel2 = nullptr;

    void openNewStonePage();

private:
    QString translate(const QString& key) const { return lmContactManager.translate(key); }

    // The main window's files: the contact texts are entries of "frmContact".
    LanguageManager lmContactManager;
};

extern QPointer<TfrmContact> frmContact;
