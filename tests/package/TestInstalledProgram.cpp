// Run by scripts/test-package.sh with VARNELLE_PROGRAM_DIR at the program
// folder of an unpacked package, made read-only, and with the packaged
// libraries first on the library path. The program starts as it does for the
// user (Startup::run), against the substitute portal; inside its event loop
// the test drives the main window as a user does (search, add a stone to My
// Stones, log in with "remember") and checks that what the program keeps,
// its diagnostic log too, landed in the user's data folder.
#include "app/Startup.h"
#include "app/TfrmTamsker.h"
#include "catalogue/TfrmNaturalStones.h"
#include "dovra/Dovra.h"
#include "localdb/LocalDb.h"
#include "member/TfrmLogin.h"
#include "platform/Browser.h"
#include "platform/Connectivity.h"
#include "platform/DataLocation.h"
#include "platform/IniFile.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalThread.h"
#include "portal/services/PortalServices.h"
#include "services/RegisterServices.h"
#include "ui/CardView.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

class TestInstalledProgram : public QObject
{
    Q_OBJECT

public:
    // Before the main window is made: the substitute portal and the seams.
    void prepare();
    // The main window the start-up made and showed.
    void setMainWindow(TfrmTamsker* window) { m_main = window; }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void searchSaveAndLoginKeepToTheUsersFolder();

private:
    QString m_program;
    QString m_user;
    QTemporaryDir m_portalData;
    std::unique_ptr<PortalThread> m_portal;
    bool m_portalStarted = false;
    QList<MessageBox::Shown> m_boxes;
    QPointer<TfrmTamsker> m_main;
};

void TestInstalledProgram::prepare()
{
    // The substitute portal answers from the catalogue the package ships.
    m_portal = std::make_unique<PortalThread>(m_portalData.path());
    m_portalStarted = m_portal->start();
    if (m_portalStarted) {
        PortalServicesSettings settings;
        settings.stoneDatabase = ProgramFolder::file(QStringLiteral("Data/StoneData.db"));
        PortalServices::install(*m_portal->server(), settings);
        PortalConfig::setBaseUrl(m_portal->baseUrl());
        PortalConfig::setNamespaceUri(settings.namespaceUri);
        RegisterServices(); // the contracts again, in the substitute portal's namespace
    }
    Connectivity::setOverride(true);
    Browser::setOpener([](const QString&) { return true; });
    MessageBox::setInterceptor([this](const MessageBox::Shown& box) {
        m_boxes << box;
        return true;
    });
}

void TestInstalledProgram::initTestCase()
{
    // The program named itself as it does for the user: the user's data folder follows from it.
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Corvanta"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Varnelle"));
    m_program = qEnvironmentVariable("VARNELLE_PROGRAM_DIR");
    QVERIFY2(!m_program.isEmpty(), "VARNELLE_PROGRAM_DIR names the installed program folder");
    QVERIFY(QFileInfo::exists(ProgramFolder::file(QStringLiteral("Data/StoneData.db"))));
    QVERIFY2(!DataLocation::isProgramFolderWritable(), "the installed program folder is read-only");
    m_user = DataLocation::userFolder();
    QVERIFY(!m_user.startsWith(ProgramFolder::path()));
    QVERIFY2(m_portalStarted, "the substitute portal started before the main window");
    QVERIFY2(m_main, "the start-up made the main window");
}

void TestInstalledProgram::cleanupTestCase()
{
    delete m_main.data(); // still there when the test stopped early
    MessageBox::setInterceptor({});
    Browser::setOpener({});
    Connectivity::setOverride(std::nullopt);
    Dovra::closeDatabases();
    m_portal.reset();
}

void TestInstalledProgram::searchSaveAndLoginKeepToTheUsersFolder()
{
    TfrmTamsker* main = m_main;
    QVERIFY(main && main->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(main));
    QVERIFY2(m_boxes.isEmpty(), m_boxes.isEmpty() ? "" : qPrintable(m_boxes.first().text));

    // Search the shipped catalogue and add the first stone found to My Stones.
    TfrmNaturalStones* stones = main->findChild<TfrmNaturalStones*>();
    QVERIFY(stones);
    QTest::mouseClick(stones->sbSearch, Qt::LeftButton);
    ClientDataSet* page = stones->CardView_Search->dataSet();
    QVERIFY(page && page->recordCount() > 0);
    const QString stoneId = page->textAt(0, page->fieldIndex(QStringLiteral("MaterialID")));
    page->setValueAt(0, page->fieldIndex(QStringLiteral("Selected")), 1);
    QTest::mouseClick(stones->btnsavestone, Qt::LeftButton);
    QVERIFY(!m_boxes.isEmpty());
    QCOMPARE(m_boxes.last().text, QStringLiteral("The stones have been added to My Stones."));

    // Log in with "Remember my password": the login window is modal, so it is
    // answered from a timer while the button's click runs.
    QTimer answer;
    answer.setInterval(20);
    bool typed = false;
    connect(&answer, &QTimer::timeout, this, [&] {
        if (typed || !frmLogin || !frmLogin->isVisible())
            return;
        typed = true;
        frmLogin->sUserEdit->setCurrentText(QStringLiteral("demo"));
        frmLogin->sPswEdit->setText(QStringLiteral("stone2026"));
        frmLogin->sCheckBox1->setChecked(true);
        QTest::mouseClick(frmLogin->sLogin, Qt::LeftButton);
    });
    QTimer rescue; // never hang: a stalled login window is closed
    rescue.setSingleShot(true);
    connect(&rescue, &QTimer::timeout, this, [] {
        if (frmLogin)
            frmLogin->close();
    });
    answer.start();
    rescue.start(60000);
    main->BtnLogin->click();
    answer.stop();
    rescue.stop();
    QVERIFY(typed);
    QCOMPARE(LoginFlag, QStringLiteral("Y"));

    // The favourite and the remembered login are in the user's data folder.
    QCOMPARE(Dovra::databasePath(1), m_user + QStringLiteral("Data/UserData.db"));
    QVERIFY(QFileInfo::exists(m_user + QStringLiteral("Data/UserData.db")));
    ClientDataSet mine;
    LocalDb::read(LocalDb::UserData, mine, QStringLiteral("select * from MyStone"));
    QCOMPARE(mine.recordCount(), 1);
    QCOMPARE(mine.textAt(0, mine.fieldIndex(QStringLiteral("MaterialID"))), stoneId);
    const IniFile dui(m_user + QStringLiteral("DUI"));
    QCOMPARE(dui.sections(), QStringList{QStringLiteral("demo")});
    QCOMPARE(dui.readString(QStringLiteral("demo"), QStringLiteral("IsRemPws")), QStringLiteral("1"));
    // Answer copies too, while the transformation files are the shipped ones.
    QVERIFY(!QDir(m_user + QStringLiteral("XML")).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
    // The catalogue is still the shipped one; the picture caches are the user's.
    QCOMPARE(Dovra::databasePath(0), ProgramFolder::file(QStringLiteral("Data/StoneData.db")));
    QVERIFY(QFileInfo(m_user + QStringLiteral("picture")).isDir());
    QVERIFY(QFileInfo::exists(m_user + QStringLiteral("picture/Nophoto.jpg")));

    // So does the diagnostic log the start-up installed.
    QVERIFY(QFileInfo::exists(m_user + QStringLiteral("Varnelle.log")));

    delete m_main.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Dovra::closeDatabases();
    // Nothing the program keeps was made under the program folder.
    for (const QString& kept :
         {QStringLiteral("DUI"), QStringLiteral("Data/UserData.db"), QStringLiteral("Varnelle.log")})
        QVERIFY2(!QFileInfo::exists(ProgramFolder::file(kept)), qPrintable(kept));
}

int main(int argc, char* argv[])
{
    TestInstalledProgram test;
    Startup::Hooks hooks;
    hooks.beforeMainWindow = [&test] {
        test.prepare();
        // The driver ends when the test has run, not when a window closes.
        QApplication::setQuitOnLastWindowClosed(false);
    };
    hooks.mainWindowShown = [&test](TfrmTamsker& window) {
        test.setMainWindow(&window);
        // The test runs inside the program's event loop, which ends with its result.
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [&test] { QCoreApplication::exit(QTest::qExec(&test, QCoreApplication::arguments())); });
    };
    return Startup::run(argc, argv, hooks);
}

#include "TestInstalledProgram.moc"
