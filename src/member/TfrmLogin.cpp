#include "member/TfrmLogin.h"

#include "member/MemberLog.h"
#include "member/RememberedLogins.h"
#include "platform/ClientDataSet.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "services/RLogin.h"
#include "services/SoapProxy.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QPointer<TfrmLogin> frmLogin;

namespace {

// The "Loading" dots continue from one login window to the next.
int g_loadingTurn = 0;

constexpr int BannerHeight = 65;

QLabel* animatedPicture(QWidget* parent, const QString& name, const QString& file)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    auto* movie = new QMovie(ProgramFolder::file(file), QByteArray(), label);
    if (movie->isValid()) {
        label->setMovie(movie);
        movie->start();
    }
    return label;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget* parent)
    : TfrmInherit(parent, QStringLiteral("Mui\\1033\\EnLogin"), QStringLiteral("Mui\\2052\\Login"))
{
    frmLogin = this;
    setObjectName(QStringLiteral("frmLogin"));
    // A modal window with only the close box; the opener frees it.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Login"));
    setFixedSize(332, 237);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    Image1 =
        animatedPicture(this, QStringLiteral("Image1"),
                        LanguageFlag == 1 ? QStringLiteral("icon/admainCn.gif") : QStringLiteral("icon/admainEn.gif"));
    Image1->setFixedHeight(BannerHeight);
    Image1->setScaledContents(true);
    column->addWidget(Image1);

    m_panels = new QStackedLayout;
    buildLoadingPanel();
    buildInputPanel();
    column->addLayout(m_panels, 1);
    showInput();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &QTimer::timeout, this, &TfrmLogin::Timer1Timer);
    Timer1->start(1000);

    applyLanguage();
}

TfrmLogin::~TfrmLogin()
{
    stopLogin();
    if (m_loop)
        m_loop->quit();
}

void TfrmLogin::buildInputPanel()
{
    sPanel3 = new QFrame(this);
    sPanel3->setObjectName(QStringLiteral("sPanel3"));
    auto* grid = new QGridLayout(sPanel3);
    grid->setContentsMargins(12, 8, 12, 8);
    grid->setVerticalSpacing(4);

    sLabel1 = new QLabel(QStringLiteral("User Name/Email:"), sPanel3);
    sLabel1->setObjectName(QStringLiteral("sLabel1"));
    sUserEdit = new QComboBox(sPanel3);
    sUserEdit->setObjectName(QStringLiteral("sUserEdit"));
    sUserEdit->setEditable(true);
    sUserEdit->setInsertPolicy(QComboBox::NoInsert);
    sLabel1->setBuddy(sUserEdit);

    sLabel2 = new QLabel(QStringLiteral("Password:"), sPanel3);
    sLabel2->setObjectName(QStringLiteral("sLabel2"));
    sPswEdit = new QLineEdit(sPanel3);
    sPswEdit->setObjectName(QStringLiteral("sPswEdit"));
    sPswEdit->setEchoMode(QLineEdit::Password);
    sLabel2->setBuddy(sPswEdit);

    sCheckBox1 = new QCheckBox(QStringLiteral("Remember my password"), sPanel3);
    sCheckBox1->setObjectName(QStringLiteral("sCheckBox1"));
    sCheckBox1->setChecked(true);

    sWebLabel1 = new QPushButton(QStringLiteral("Join Now"), sPanel3);
    sWebLabel1->setObjectName(QStringLiteral("sWebLabel1"));
    sWebLabel1->setFlat(true);
    sWebLabel1->setCursor(Qt::PointingHandCursor);
    sWebLabel1->setStyleSheet(
        QStringLiteral("QPushButton { border: none; color: #0645ad; text-decoration: underline; }"));
    connect(sWebLabel1, &QPushButton::clicked, this, &TfrmLogin::sWebLabel1Click);

    lbl_info = new QLabel(QStringLiteral("Log in with your corvanta.com member account."), sPanel3);
    lbl_info->setObjectName(QStringLiteral("lbl_info"));
    lbl_info->setWordWrap(true);

    sLogin = new QPushButton(QStringLiteral("Login"), sPanel3);
    sLogin->setObjectName(QStringLiteral("sLogin"));
    sLogin->setDefault(true);
    connect(sLogin, &QPushButton::clicked, this, &TfrmLogin::sLoginClick);
    // Enter in either box logs in.
    connect(sPswEdit, &QLineEdit::returnPressed, this, &TfrmLogin::sLoginClick);

    grid->addWidget(sLabel1, 0, 0);
    grid->addWidget(sUserEdit, 0, 1, 1, 2);
    grid->addWidget(sLabel2, 1, 0);
    grid->addWidget(sPswEdit, 1, 1, 1, 2);
    grid->addWidget(sCheckBox1, 2, 1, 1, 2);
    grid->addWidget(lbl_info, 3, 0, 1, 3);
    grid->addWidget(sWebLabel1, 4, 0, Qt::AlignLeft);
    grid->addWidget(sLogin, 4, 2, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    m_panels->addWidget(sPanel3);
}

void TfrmLogin::buildLoadingPanel()
{
    LoadPan = new QFrame(this);
    LoadPan->setObjectName(QStringLiteral("LoadPan"));
    auto* column = new QVBoxLayout(LoadPan);
    // Centred horizontally on the panel.
    Image2 = animatedPicture(LoadPan, QStringLiteral("Image2"), QStringLiteral("icon/Loading.gif"));
    sload = new QLabel(QStringLiteral("Loading"), LoadPan);
    sload->setObjectName(QStringLiteral("sload"));
    sload->setMinimumWidth(sload->fontMetrics().horizontalAdvance(QStringLiteral("Loading...")));
    BtnCancel = new QPushButton(QStringLiteral("Cancel"), LoadPan);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    connect(BtnCancel, &QPushButton::clicked, this, &TfrmLogin::BtnCancelClick);
    column->addStretch(1);
    column->addWidget(Image2, 0, Qt::AlignHCenter);
    column->addWidget(sload, 0, Qt::AlignHCenter);
    column->addWidget(BtnCancel, 0, Qt::AlignHCenter);
    column->addStretch(1);
    m_panels->addWidget(LoadPan);
}

void TfrmLogin::exec()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    QEventLoop loop;
    m_loop = &loop;
    QPointer<TfrmLogin> self(this);
    loop.exec(QEventLoop::DialogExec);
    if (self)
        m_loop = nullptr;
}

bool TfrmLogin::isWaiting() const
{
    return LoadPan->property("tag").toInt() > 0;
}

void TfrmLogin::showInput()
{
    m_panels->setCurrentWidget(sPanel3);
    LoadPan->setProperty("tag", 0);
}

void TfrmLogin::showLoading()
{
    m_panels->setCurrentWidget(LoadPan);
    LoadPan->setProperty("tag", 1);
}

void TfrmLogin::showEvent(QShowEvent* event)
{
    TfrmInherit::showEvent(event);
    if (!m_loginsLoaded) {
        m_loginsLoaded = true;
        LoadLogins();
        // Typing starts where something is missing.
        if (sUserEdit->currentText().isEmpty())
            sUserEdit->setFocus();
        else
            sPswEdit->setFocus();
    }
}

void TfrmLogin::closeEvent(QCloseEvent* event)
{
    // The worker goes before anything else: its answer must not arrive later.
    stopLogin();
    TfrmInherit::closeEvent(event);
    if (event->isAccepted() && m_loop)
        m_loop->quit();
}

void TfrmLogin::LoadLogins()
{
    try {
        const RememberedLogins logins = RememberedLogins::programDefault();
        logins.ensureExists();
        const QStringList names = logins.userNames();
        if (names.isEmpty())
            return;
        sUserEdit->addItems(names);
        sUserEdit->setCurrentText(names.last());
        sCheckBox1->setChecked(logins.rememberPassword(names.last()));
        if (!sCheckBox1->isChecked())
            sPswEdit->clear();
        else
            sPswEdit->setText(logins.rememberedPassword(names.last()));
    } catch (const Exception& e) {
        sPswEdit->clear();
        MessageBox::error(this, e.message());
    }
}

void TfrmLogin::Timer1Timer()
{
    g_loadingTurn = g_loadingTurn % 3 + 1;
    sload->setText(QStringLiteral("Loading") + QString(g_loadingTurn, QLatin1Char('.')));
}

void TfrmLogin::sLoginClick()
{
    if (isWaiting())
        return; // the loading panel covers the button; Enter must not start a second attempt
    DiagnosticLog::note(lcMember(), QStringLiteral("Action=>TLoginFormn LoginClick"));
    // Blanks alone are no user name or password: the trimmed texts are the ones sent.
    if (sUserEdit->currentText().trimmed().isEmpty() || sPswEdit->text().trimmed().isEmpty()) {
        MessageBox::information(this, translate(QStringLiteral("Plaseinputusernameandpassword")));
        return;
    }
    DiagnosticLog::note(lcMember(), QStringLiteral("User: ") + sUserEdit->currentText() + QLatin1Char('.'));
    showLoading();
    StartLogin(sUserEdit->currentText().trimmed(), sPswEdit->text().trimmed());
}

void TfrmLogin::StartLogin(const QString& userName, const QString& password)
{
    try {
        // The previous worker keeps a pointer to the record about to be replaced.
        stopLogin();
        CHTTPRIO = std::make_shared<SoapProxy>();
        XMLCds = std::make_unique<ClientDataSet>();
        LoginPerson = std::make_unique<TPerson>(userName, password, QString());
        auto* worker = new RLogin(CHTTPRIO, XMLCds.get(), LoginPerson.get());
        LoginThread = worker;
        connect(worker, &RLogin::completed, this, [this, worker] { LoginDone(worker); });
        worker->start();
    } catch (const std::exception& e) {
        showInput();
        MessageBox::error(this, QString::fromUtf8(e.what()));
    }
}

void TfrmLogin::stopLogin()
{
    if (LoginThread)
        LoginThread->stop(); // detaches LoginDone; the worker frees itself
    LoginThread = nullptr;
}

void TfrmLogin::BtnCancelClick()
{
    stopLogin();
    showInput();
}

void TfrmLogin::LoginDone(RLogin* worker)
{
    if (worker != LoginThread || !isWaiting())
        return; // an attempt that was cancelled or replaced
    LoginThread = nullptr;
    const int code = worker->RLoginType;
    switch (code) {
    case -3:
        MessageBox::information(this, translate(QStringLiteral("CantconnecttocorvantacomUseanonymousmodeplease")));
        showInput();
        break;
    case -2:
        // The portal answered with something that is not one member: end the wait.
        MessageBox::information(this, translate(QStringLiteral("Theloginanswercouldnotberead")));
        showInput();
        break;
    case -1:
        if (OfflineLogin()) {
            LoginSucceeded(true);
        } else {
            MessageBox::information(this, translate(QStringLiteral("UsernameOrPasswordError")));
            showInput();
        }
        break;
    case 0:
        MessageBox::information(this, translate(QStringLiteral("UsernameOrPasswordError")));
        showInput();
        break;
    default:
        LoginSucceeded(false);
        break;
    }
}

bool TfrmLogin::OfflineLogin()
{
    const QString userName = sUserEdit->currentText().trimmed();
    const QString password = sPswEdit->text().trimmed();
    QString companyId;
    if (!RememberedLogins::programDefault().offlineLogin(userName, password, &companyId))
        return false;
    LoginPerson = std::make_unique<TPerson>(userName, password, companyId);
    return true;
}

void TfrmLogin::SaveLogin()
{
    try {
        const RememberedLogins logins = RememberedLogins::programDefault();
        if (!logins.exists())
            return;
        const QString userName = sUserEdit->currentText();
        if (!logins.save(userName, sPswEdit->text(), LoginPerson ? LoginPerson->ACompanyID : QString(),
                         sCheckBox1->isChecked())) {
            DiagnosticLog::note(lcMember(),
                                QStringLiteral("The login is not remembered: the user name cannot name a section."));
        }
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
}

void TfrmLogin::LoginSucceeded(bool offline)
{
    showInput();
    SaveLogin();
    LoginUserName = LoginPerson ? LoginPerson->AUserName : QString();
    Q_EMIT WindowLinks::instance().memberLoggedIn(LoginUserName, offline);
    LoginFlag = QStringLiteral("Y");
    hide();
    if (win_flag == 1)
        WindowLinks::instance().requestContactUs(); // modal: the login window closes after it
    close();
    if (m_loop)
        m_loop->quit(); // a hidden window ends its modal run all the same
}

void TfrmLogin::sWebLabel1Click()
{
    CommonMethod::OpenUrl(this, PortalConfig::baseUrl() + QStringLiteral("Main.aspx?pid=Office_Register"),
                          {translate(QStringLiteral("AddressNotOpened")), translate(QStringLiteral("CopyAddress"))});
}
