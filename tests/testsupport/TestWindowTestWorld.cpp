// The window tests' hooks: message boxes answered and recorded, addresses
// recorded instead of opened, and every hook the world knows back to the
// program's own once the world goes, whoever set it.

#include "MessageBoxAnswers.h"
#include "OpenWindow.h"
#include "WindowTestWorld.h"

#include "platform/Browser.h"
#include "platform/Processes.h"
#include "ui/CommonMethod.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QDateTime>
#include <QPointer>
#include <QTest>

class TestWindowTestWorld : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void boxesAreRecordedAndAnswered_data();
    void boxesAreRecordedAndAnswered();
    void addressesAreRecordedNotOpened();
    void startsFromACleanState();
    void putsTheHooksBack();
    void openWindowPreparesBeforeShowing();
};

void TestWindowTestWorld::boxesAreRecordedAndAnswered_data()
{
    QTest::addColumn<int>("answer"); // -1: not told, 0: No, 1: Yes, 2: by the box's text
    QTest::addColumn<bool>("firstAnswer");
    QTest::addColumn<bool>("secondAnswer");
    QTest::newRow("OK and Yes unless told") << -1 << true << true;
    QTest::newRow("told No") << 0 << false << false;
    QTest::newRow("told Yes") << 1 << true << true;
    QTest::newRow("by the box") << 2 << false << true;
}

void TestWindowTestWorld::boxesAreRecordedAndAnswered()
{
    QFETCH(int, answer);
    QFETCH(bool, firstAnswer);
    QFETCH(bool, secondAnswer);
    WindowTestWorld world;
    if (answer == 0 || answer == 1)
        world.messageBoxes().answerAll(answer == 1);
    else if (answer == 2)
        world.messageBoxes().answerWith([](const MessageBox::Shown& box) { return box.text == "Replace?"; });
    QCOMPARE(MessageBox::question(nullptr, QStringLiteral("Delete?"), QStringLiteral("Stones")), firstAnswer);
    MessageBox::error(nullptr, QStringLiteral("Disk full"));
    QCOMPARE(MessageBox::question(nullptr, QStringLiteral("Replace?")), secondAnswer);
    QCOMPARE(world.boxes().size(), 3);
    QCOMPARE(world.boxes()[0].kind, MessageBox::Kind::YesNo);
    QCOMPARE(world.boxes()[0].text, QStringLiteral("Delete?"));
    QCOMPARE(world.boxes()[0].caption, QStringLiteral("Stones"));
    QCOMPARE(world.boxes()[1].kind, MessageBox::Kind::Error);
    QCOMPARE(world.boxes()[2].text, QStringLiteral("Replace?"));
    world.messageBoxes().clear();
    QVERIFY(world.boxes().isEmpty());
}

void TestWindowTestWorld::addressesAreRecordedNotOpened()
{
    WindowTestWorld world;
    Browser::openUrl(QStringLiteral("http://127.0.0.1:9/a"));
    Browser::openUrl(QStringLiteral("http://127.0.0.1:9/b"));
    QCOMPARE(world.openedUrls(),
             (QStringList{QStringLiteral("http://127.0.0.1:9/a"), QStringLiteral("http://127.0.0.1:9/b")}));
}

void TestWindowTestWorld::startsFromACleanState()
{
    LanguageFlag = 1;
    LoginFlag = QStringLiteral("Y");
    LoginUserName = QStringLiteral("demo");
    WindowLinks::instance().closeCatalogue = [] { return true; };
    WindowTestWorld world;
    QCOMPARE(LanguageFlag, 0);
    QVERIFY(LoginFlag.isEmpty());
    QVERIFY(LoginUserName.isEmpty());
    QVERIFY(!WindowLinks::instance().requestCloseCatalogue()); // no link connected
}

void TestWindowTestWorld::putsTheHooksBack()
{
    const QDateTime fixed(QDate(2012, 3, 5), QTime(9, 30));
    int started = 0;
    {
        WindowTestWorld world;
        LanguageFlag = 1;
        WindowLinks::instance().closeCatalogue = [] { return true; };
        CommonMethod::setClock([fixed] { return fixed; });
        Processes::setStartHandler([&started](const QString&, const QStringList&) {
            ++started;
            return true;
        });
        QCOMPARE(CommonMethod::now(), fixed);
        QVERIFY(Processes::startProgram(QStringLiteral("/no/such/program"), {}));
        QCOMPARE(started, 1);
    }
    QCOMPARE(LanguageFlag, 0);
    QVERIFY(!WindowLinks::instance().requestCloseCatalogue());
    QVERIFY(qAbs(CommonMethod::now().secsTo(QDateTime::currentDateTime())) < 60);
    QVERIFY(!Processes::startProgram(QStringLiteral("/no/such/program"), {})); // really tried, and failed
    QCOMPARE(started, 1);
}

void TestWindowTestWorld::openWindowPreparesBeforeShowing()
{
    bool visibleWhilePrepared = true;
    auto window = openWindow<QWidget>(QSize(320, 200), [&](QWidget& w) {
        visibleWhilePrepared = w.isVisible();
        w.setObjectName(QStringLiteral("prepared"));
    });
    QVERIFY(!visibleWhilePrepared);
    QVERIFY(window->isVisible());
    QCOMPARE(window->size(), QSize(320, 200));
    QCOMPARE(window->objectName(), QStringLiteral("prepared"));
    QPointer<QWidget> alive(window.get());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive); // closing does not free it: the test owns it

    // An invalid size keeps the size the window has.
    auto exposed = openExposedWindow<QWidget>(QSize(), [](QWidget& w) { w.resize(123, 45); });
    QVERIFY(exposed);
    QVERIFY(exposed->isVisible());
    QCOMPARE(exposed->size(), QSize(123, 45));
}

QTEST_MAIN(TestWindowTestWorld)
#include "TestWindowTestWorld.moc"
