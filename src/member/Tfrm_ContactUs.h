#pragma once

#include "platform/LanguageManager.h"

#include <QDialog>
#include <QPointer>

class QPlainTextEdit;
class QPushButton;

// A complaint or request to the portal operator from a logged-in member,
// through the web-info service. Modal.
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

    void btn_submitClick();
    QString translate(const QString& key) const { return lmNeedsManager.translate(key); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    LanguageManager lmNeedsManager;
};

extern QPointer<Tfrm_ContactUs> frm_ContactUs;
