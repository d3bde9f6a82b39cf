#pragma once

#include "ui/TfrmInherit.h"

#include <QPointer>

#include <memory>

class ClientDataSet;
class QCheckBox;
class QComboBox;
class QEventLoop;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;
class QTimer;
class RLogin;
class SoapProxy;

// The modal window in which a portal member logs in. It offers the user
// names remembered on this computer (RememberedLogins), runs RLogin in the
// background behind a loading panel that Cancel ends, falls back to the
// remembered logins when the portal cannot be asked, records the login, sets
// the shared login state and the main window, and then opens what the user
// first asked for (win_flag 1: the contact-us window).
//
// Only one attempt is ever reported: Cancel, closing the window and a new
// attempt stop the running worker first, so its late answer touches neither
// the window nor LoginPerson.
class TfrmLogin final : public TfrmInherit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmLogin)

public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Shows the window modally; returns when it is closed. The opener frees it.
    void exec();
    // The loading panel is in front (an attempt runs).
    bool isWaiting() const;

    std::unique_ptr<ClientDataSet> XMLCds; // the attempt's dataset (the worker converts into its own)
    std::shared_ptr<SoapProxy> CHTTPRIO;   // the attempt's proxy, shared with its worker
    QPointer<RLogin> LoginThread;          // the worker of the running attempt
    int win_flag = 0;                      // after a login: 0 nothing, 1 the contact-us window

    QLabel* Image1 = nullptr;
    QFrame* LoadPan = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* sload = nullptr;
    QPushButton* BtnCancel = nullptr;
    QFrame* sPanel3 = nullptr;
    QLabel* sLabel1 = nullptr;
    QComboBox* sUserEdit = nullptr;
    QLabel* sLabel2 = nullptr;
    QLineEdit* sPswEdit = nullptr;
    QCheckBox* sCheckBox1 = nullptr;
    QPushButton* sWebLabel1 = nullptr;
    QLabel* lbl_info = nullptr;
    QPushButton* sLogin = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildInputPanel();
    void buildLoadingPanel();
    void LoadLogins();
    void Timer1Timer();
    void sLoginClick();
    void StartLogin(const QString& userName, const QString& password);
    void BtnCancelClick();
    void LoginDone(RLogin* worker);
    bool OfflineLogin();
    void LoginSucceeded(bool offline);
    void SaveLogin();
    void sWebLabel1Click();
    void stopLogin();
    void showInput();
    void showLoading();

    QStackedLayout* m_panels = nullptr;
    QEventLoop* m_loop = nullptr;
    bool m_loginsLoaded = false;
};

// The login window while it is open.
extern QPointer<TfrmLogin> frmLogin;
