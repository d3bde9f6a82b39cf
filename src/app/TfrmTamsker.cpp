#include "app/TfrmTamsker.h"

#include "app/AppLog.h"
#include "app/FeatureLinks.h"

#include "app/DeliveredFiles.h"
#include "app/ToolGlyphs.h"
#include "catalogue/TfrmChineseEnglish.h"
#include "catalogue/TfrmNaturalStones.h"
#include "fairs/TfrmStoneFairs.h"
#include "favourites/TfrmMyStones.h"
#include "favourites/TfrmMySuppliers.h"
#include "localdb/LocalDb.h"
#include "member/TfrmContact.h"
#include "member/TfrmLogin.h"
#include "member/TfrmOutbox.h"
#include "member/Tfrm_ContactUs.h"
#include "platform/Connectivity.h"
#include "platform/DataLocation.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "platform/PortalConfig.h"
#include "platform/Processes.h"
#include "platform/ProgramFolder.h"
#include "platform/QtTranslation.h"
#include "services/Outbox.h"
#include "ui/CommonMethod.h"
#include "ui/CountryFlagFetch.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/StatusPane.h"
#include "ui/TfrmInherit.h"
#include "ui/WindowLinks.h"
#include "update/Tcheckversion_thread.h"
#include "update/Trenamefile_thread.h"
#include "updatecore/UpdateEntry.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

QPointer<TfrmTamsker> frmTamsker;

TfrmTamsker::TfrmTamsker(QWidget* parent)
    : QMainWindow(parent),
      lmBrisovaManager(QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Tamsker"))
{
    frmTamsker = this;
    connectWindowLinks();
    setObjectName(QStringLiteral("frmTamsker"));
    setWindowTitle(QStringLiteral("Varnelle"));
    // Opens at its classic size, centred; the user may enlarge or maximise it and
    // the hosted windows use the room. Smaller than that they would cut their
    // texts, so that size is also the least, unless the screen itself is smaller.
    QSize least = DefaultSize;
    if (const QScreen* screen = this->screen())
        least = least.boundedTo(screen->availableSize());
    setMinimumSize(least);
    resize(DefaultSize);
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    m_outbox = new Outbox(this);
    buildToolBar();
    buildStatusBar();

    // 1. The language of this run.
    lmBrisovaManager.setCurrentLanguageIndex(LanguageFlag);
    // 2. Language-specific pictures and buttons.
    if (LanguageFlag == 1) {
        ls_cn_en = QStringLiteral("cn");
        LoadChineseGlyphs();
    } else {
        ls_cn_en = QStringLiteral("en");
        setWindowTitle(QStringLiteral("Varnelle"));
        BtnChineseToEnglish->hide();
    }
    lmBrisovaManager.translateComponents(this);
    updateOutboxPane();
    // 3. Files an update delivered into the program folder itself.
    DeliveredFiles::MoveUpdatedFiles(ProgramFolder::path());
    // 4. The country flags the windows show, fetched in the background: the
    //    windows pick each up as it arrives, a silent portal holds up nothing.
    m_flagFetch = new CountryFlagFetch(this);
    m_flagFetch->start();
    // 5. The first data the user sees.
    sbVarnelleClick();
}

TfrmTamsker::~TfrmTamsker()
{
    WindowLinks& links = WindowLinks::instance();
    links.closeCatalogue = nullptr;
    links.showCatalogue = nullptr;
    links.openContactUs = nullptr;
    frmTamsker = nullptr;
}

void TfrmTamsker::connectWindowLinks()
{
    connectFeatureLinks();
    WindowLinks& links = WindowLinks::instance();
    links.mainWindow = this;
    links.closeCatalogue = [this] {
        if (!frmNaturalStones)
            return false;
        m_closedCatalogueSearch = frmNaturalStones->shownSearch();
        delete frmNaturalStones.data();
        return true;
    };
    links.showCatalogue = [this] { sbVarnelleClick(); };
    links.openContactUs = [this] { open_ContactUs(); };
    connect(&links, &WindowLinks::memberLoggedIn, this, [this](const QString& userName, bool offline) {
        BtnLogin->setEnabled(false);
        BtnMyStones->setEnabled(true);
        BtnMySuppliers->setEnabled(true);
        Btncomplaints->setEnabled(true);
        // A login checked offline says so after the welcome.
        QString welcome = translate(QStringLiteral("Welcome")) + userName;
        if (offline)
            welcome += QLatin1Char(' ') + translate(QStringLiteral("Offline"));
        rzstspnNetwork->setText(welcome);
    });
}

void TfrmTamsker::buildToolBar()
{
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    sPanel1 = new QFrame(central);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    sPanel1->setFixedHeight(42);
    auto* bar = new QHBoxLayout(sPanel1);
    bar->setContentsMargins(25, 2, 2, 1);
    bar->setSpacing(2);

    auto addButton = [&](const QString& name, void (TfrmTamsker::*handler)()) {
        auto* button = new QToolButton(sPanel1);
        button->setObjectName(name);
        button->setAutoRaise(true);
        button->setIcon(QIcon(QPixmap::fromImage(ToolGlyphs::buttonPicture(name, 0))));
        button->setIconSize(QSize(ToolGlyphs::ButtonWidth, ToolGlyphs::ButtonHeight));
        button->setToolTip(ToolGlyphs::buttonCaption(name, LanguageFlag));
        button->setAccessibleName(ToolGlyphs::buttonCaption(name, 0));
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QToolButton::clicked, this, handler);
        bar->addWidget(button);
        return button;
    };
    sbVarnelle = addButton(QStringLiteral("sbVarnelle"), &TfrmTamsker::sbVarnelleClick);
    BtnChineseToEnglish = addButton(QStringLiteral("BtnChineseToEnglish"), &TfrmTamsker::BtnChineseToEnglishClick);
    sbFair = addButton(QStringLiteral("sbFair"), &TfrmTamsker::sbFairClick);
    BtnMyStones = addButton(QStringLiteral("BtnMyStones"), &TfrmTamsker::BtnMyStonesClick);
    BtnMySuppliers = addButton(QStringLiteral("BtnMySuppliers"), &TfrmTamsker::BtnMySuppliersClick);
    Btncomplaints = addButton(QStringLiteral("Btncomplaints"), &TfrmTamsker::BtncomplaintsClick);
    BtnLogin = addButton(QStringLiteral("BtnLogin"), &TfrmTamsker::BtnLoginClick);
    BtnContact = addButton(QStringLiteral("BtnContact"), &TfrmTamsker::BtnContactClick);
    sbHelp = addButton(QStringLiteral("sbHelp"), &TfrmTamsker::sbHelpClick);
    bar->addStretch(1);

    Image1 = new QLabel(sPanel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(149, 35);
    Image1->setPixmap(QPixmap::fromImage(ToolGlyphs::logoPicture()));
    Image1->setAttribute(Qt::WA_TranslucentBackground);
    bar->addWidget(Image1);

    mainPanel = new QFrame(central);
    mainPanel->setObjectName(QStringLiteral("mainPanel"));
    auto* host = new QGridLayout(mainPanel);
    host->setContentsMargins(0, 0, 0, 0);

    column->addWidget(sPanel1);
    column->addWidget(mainPanel, 1);
    setCentralWidget(central);
}

void TfrmTamsker::buildStatusBar()
{
    RzStatusBar1 = new QStatusBar(this);
    RzStatusBar1->setObjectName(QStringLiteral("RzStatusBar1"));
    RzStatusBar1->setFixedHeight(19);
    RzStatusBar1->setSizeGripEnabled(false);
    QFont paneFont = RzStatusBar1->font();
    paneFont.setPointSize(8);
    RzStatusBar1->setFont(paneFont);
    setStatusBar(RzStatusBar1);

    rzstspnNetwork = new QLabel(QStringLiteral("Network is not normal"), RzStatusBar1);
    rzstspnNetwork->setObjectName(QStringLiteral("rzstspnNetwork"));
    rzstspnNetwork->setFixedWidth(193);

    RzClockStatus1 = new QLabel(RzStatusBar1);
    RzClockStatus1->setObjectName(QStringLiteral("RzClockStatus1"));
    RzClockStatus1->setFixedWidth(128);
    m_clockTimer = new QTimer(this);
    connect(m_clockTimer, &QTimer::timeout, this, &TfrmTamsker::updateClock);
    m_clockTimer->start(1000);
    updateClock();

    rzstspnversion = new StatusPane(RzStatusBar1);
    rzstspnversion->setObjectName(QStringLiteral("rzstspnversion"));
    rzstspnversion->setFixedWidth(184);
    connect(rzstspnversion, &StatusPane::hovered, this, &TfrmTamsker::versionPaneHovered);
    connect(rzstspnversion, &StatusPane::clicked, this, &TfrmTamsker::versionPaneClicked);

    rzstspnOutbox = new StatusPane(RzStatusBar1);
    rzstspnOutbox->setObjectName(QStringLiteral("rzstspnOutbox"));
    rzstspnOutbox->setFixedWidth(170);
    rzstspnOutbox->setCursor(Qt::PointingHandCursor);
    rzstspnOutbox->hide();
    connect(rzstspnOutbox, &StatusPane::clicked, this, &TfrmTamsker::openOutbox);
    connect(m_outbox, &Outbox::changed, this, &TfrmTamsker::updateOutboxPane);

    RzProgressStatus1 = new QProgressBar(RzStatusBar1);
    RzProgressStatus1->setObjectName(QStringLiteral("RzProgressStatus1"));
    RzProgressStatus1->setTextVisible(true);
    RzProgressStatus1->setRange(0, 100);

    RzStatusBar1->addWidget(rzstspnNetwork);
    RzStatusBar1->addWidget(RzClockStatus1);
    RzStatusBar1->addWidget(rzstspnversion);
    RzStatusBar1->addWidget(rzstspnOutbox);
    RzStatusBar1->addWidget(RzProgressStatus1, 1);
}

void TfrmTamsker::updateOutboxPane()
{
    int waiting = 0;
    try {
        waiting = m_outbox->count();
    } catch (const Exception& e) {
        // A user database that cannot be read shows no count; the favourites say why.
        DiagnosticLog::error(lcApp(), DiagnosticLog::where(u"TfrmTamsker", u"updateOutboxPane"), e);
    }
    rzstspnOutbox->setText(translate(QStringLiteral("OutboxWaiting")).arg(waiting));
    rzstspnOutbox->setVisible(waiting > 0);
}

void TfrmTamsker::openOutbox()
{
    // One outbox window at a time: a second click brings it up.
    if (!m_outboxWindow)
        m_outboxWindow = new TfrmOutbox(m_outbox, this);
    m_outboxWindow->show();
    m_outboxWindow->raise();
    m_outboxWindow->activateWindow();
}

void TfrmTamsker::updateClock()
{
    // The clock speaks the program's language, whatever the system's locale.
    RzClockStatus1->setText(
        QtTranslation::locale(LanguageFlag).toString(QDateTime::currentDateTime(), QLocale::ShortFormat));
}

// Delivered Chinese pictures replace the built-in ones; a missing file keeps the built-in picture.
void TfrmTamsker::LoadChineseGlyphs()
{
    for (const ToolGlyphs::ChineseGlyph& glyph : ToolGlyphs::chineseGlyphs()) {
        const QString path = ProgramFolder::file(QStringLiteral("Mui/2052/") + glyph.file);
        if (!QFile::exists(path))
            continue;
        QPixmap picture;
        if (!picture.load(path, "PNG"))
            continue;
        if (auto* button = findChild<QToolButton*>(glyph.button)) {
            button->setIcon(QIcon(picture));
            button->setIconSize(picture.size());
        }
    }
}

void TfrmTamsker::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        onShowFirstTime();
    }
}

void TfrmTamsker::onShowFirstTime()
{
    LoginFlag = QStringLiteral("N");
    RzProgressStatus1->hide();
    if (Connectivity::isConnected()) {
        NetFlag.clear();
        rzstspnNetwork->setText(translate(QStringLiteral("Notloggedin")));
    } else {
        NetFlag = QStringLiteral("N");
        rzstspnNetwork->setText(translate(QStringLiteral("Networkisnotnormal")));
    }
    startUpdateThreads();
    // Messages left waiting by an earlier run go now, if the portal can be reached.
    m_outbox->start();
}

void TfrmTamsker::startUpdateThreads()
{
    // Both are children of this window: closing it stops the check and waits for both.
    (new Trenamefile_thread(this))->start();
    auto* check = new Tcheckversion_thread(
        QStringLiteral("Varnelle/Software/update.txt"),
        ProgramFolder::file(UpdateEntry::downloadFolderName() + QLatin1Char('/')), QStringLiteral("update.txt"),
        ls_cn_en, rzstspnversion, frmNaturalStones ? frmNaturalStones->sWebLabel24 : nullptr,
        translate(QStringLiteral("curversion")), translate(QStringLiteral("newversion")), this);
    check->s_packageTool = translate(QStringLiteral("newversionpackagetool"));
    check->start();
}

void TfrmTamsker::showHosted(QPointer<TfrmInherit>& window, const QString& objectName, const QString& englishFile,
                             const QString& chineseFile, bool parentEveryTime)
{
    const bool created = !window;
    if (created) {
        window = new TfrmInherit(mainPanel, englishFile, chineseFile);
        window->setObjectName(objectName);
    }
    if (created || parentEveryTime) {
        if (window->parentWidget() != mainPanel)
            window->setParent(mainPanel);
        static_cast<QGridLayout*>(mainPanel->layout())->addWidget(window, 0, 0);
    }
    window->show();
    window->raise();
}

void TfrmTamsker::sbVarnelleClick()
{
    try {
        LocalDb::select(LocalDb::StoneData);
    } catch (const Exception& e) {
        DiagnosticLog::error(lcApp(), DiagnosticLog::where(u"TfrmTamsker", u"sbVarnelleClick"), e);
    }
    const bool created = !frmNaturalStones;
    if (created) {
        frmNaturalStones = new TfrmNaturalStones(mainPanel, RzProgressStatus1);
        static_cast<QGridLayout*>(mainPanel->layout())->addWidget(frmNaturalStones, 0, 0);
    }
    frmNaturalStones->GetControlText();
    frmNaturalStones->SetdropdownAll();
    // A window that replaces one closed under the user shows its search again, on the catalogue as it is now.
    if (created)
        frmNaturalStones->showSearch(m_closedCatalogueSearch);
    m_closedCatalogueSearch = {};
    frmNaturalStones->show();
    frmNaturalStones->raise();
}

void TfrmTamsker::sbFairClick()
{
    if (!frmStoneFairs) {
        frmStoneFairs = new TfrmStoneFairs(mainPanel);
        static_cast<QGridLayout*>(mainPanel->layout())->addWidget(frmStoneFairs, 0, 0);
    }
    frmStoneFairs->show();
    frmStoneFairs->raise();
}

// The favourites windows read their list at creation and again each time the
// user opens them here, so that favourites added meanwhile appear.
template <typename Window>
static void showFavourites(QPointer<TfrmInherit>& window, QWidget* host, QProgressBar* progress)
{
    if (!window) {
        window = new Window(host, progress);
        static_cast<QGridLayout*>(host->layout())->addWidget(window, 0, 0);
    } else {
        static_cast<Window*>(window.data())->ShowData();
    }
    window->show();
    window->raise();
}

void TfrmTamsker::BtnMyStonesClick()
{
    showFavourites<TfrmMyStones>(frmMyStones, mainPanel, RzProgressStatus1);
}

void TfrmTamsker::BtnMySuppliersClick()
{
    showFavourites<TfrmMySuppliers>(frmMySuppliers, mainPanel, RzProgressStatus1);
}

void TfrmTamsker::BtnChineseToEnglishClick()
{
    if (!frmChineseEnglish) {
        auto* dictionary = new TfrmChineseEnglish(mainPanel);
        // "View" shows the stone in the catalogue, opening the catalogue again if it was closed.
        connect(dictionary, &TfrmChineseEnglish::viewStone, this, [this](const QString& englishName) {
            if (!frmNaturalStones)
                sbVarnelleClick();
            TfrmChineseEnglish::ViewInCatalogue(*frmNaturalStones, englishName);
        });
        frmChineseEnglish = dictionary;
    }
    showHosted(frmChineseEnglish, QStringLiteral("frmChineseEnglish"), QStringLiteral("Mui\\1033\\EnBrisova"),
               QStringLiteral("Mui\\2052\\ChineseEnglish"), true);
}

void TfrmTamsker::BtncomplaintsClick()
{
    if (LoginFlag == QLatin1String("Y"))
        open_ContactUs();
    else
        open_Login(1);
}

void TfrmTamsker::BtnLoginClick()
{
    open_Login(0);
}

void TfrmTamsker::BtnContactClick()
{
    auto* window = new TfrmContact(this);
    window->exec(); // frees itself when closed
}

void TfrmTamsker::sbHelpClick()
{
    sbHelp->setDown(false);
    const QString page = (LanguageFlag == 1) ? QStringLiteral("win/help_cn.htm") : QStringLiteral("win/help.htm");
    CommonMethod::OpenUrl(this, PortalConfig::baseUrl() + page,
                          {translate(QStringLiteral("AddressNotOpened")), translate(QStringLiteral("CopyAddress"))});
}

void TfrmTamsker::open_Login(int Win_Flag, const QString& value, const QString& StoneName, const QString& other1,
                             const QString& other2)
{
    Q_UNUSED(value)
    Q_UNUSED(StoneName)
    Q_UNUSED(other1)
    Q_UNUSED(other2)
    QPointer<TfrmLogin> window = new TfrmLogin(this);
    // Freed on every way out, an error included.
    const auto freeWindow = qScopeGuard([&window] { delete window.data(); });
    window->win_flag = Win_Flag;
    window->exec();
}

void TfrmTamsker::open_ContactUs()
{
    auto* window = new Tfrm_ContactUs(this);
    window->exec(); // frees itself when closed
}

void TfrmTamsker::versionPaneHovered()
{
    if (rzstspnversion->cursor().shape() != Qt::PointingHandCursor)
        return;
    rzstspnversion->setToolTip(
        DataLocation::isProgramFolderWritable()
            ? translate(QStringLiteral("ClickthemousetoupgradethesoftwareThesoftwarewillbeclosedwhenyouupgrade"))
            : translate(QStringLiteral("Anewerversioncomesthroughthesystemspackagetool")));
    QToolTip::showText(QCursor::pos(), rzstspnversion->toolTip(), rzstspnversion);
}

void TfrmTamsker::versionPaneClicked()
{
    // Only a newer version puts the hand cursor on the pane.
    if (rzstspnversion->cursor().shape() != Qt::PointingHandCursor)
        return;
    // The system's package tool owns a read-only installation, and its package ships no updater.
    if (!DataLocation::isProgramFolderWritable()) {
        MessageBox::information(this, translate(QStringLiteral("Anewerversioncomesthroughthesystemspackagetool")));
        return;
    }
    bool confirmed = false;
    if (LanguageFlag == 1) {
        confirmed = MessageBox::question(this, translate(QStringLiteral("Doyouconfirmtoupgrade")),
                                         translate(QStringLiteral("Prompt")));
    } else {
        confirmed = MessageBox::question(
            this, QStringLiteral("Do you confirm to upgrade? The software will log out when you upgrade!"));
    }
    if (!confirmed)
        return;
    DiagnosticLog::note(lcApp(), QStringLiteral("Action=>TfrmTamsker upgrade confirmed"));
    // The updater gets our process id and waits for our end before it installs.
    const QString updater = ProgramFolder::file(Processes::executableName(QStringLiteral("update")));
    if (!Processes::startProgram(updater,
                                 {QStringLiteral("tamsker"), QString::number(QCoreApplication::applicationPid())})) {
        MessageBox::error(this, translate(QStringLiteral("UpdaterNotStarted")).arg(QDir::toNativeSeparators(updater)));
        return;
    }
    // Quit normally; the updater starts the program again when it is done.
    close();
}
