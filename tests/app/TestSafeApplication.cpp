#include "LocalPortal.h"
#include "MessageBoxAnswers.h"
#include "TempProgramFolder.h"

#include "app/SafeApplication.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/HttpClient.h"
#include "portal/PortalServer.h"
#include "services/PortalCall.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

// The program's application object: a failing handler is reported and the
// program goes on; background work is stopped and joined at the end, also
// while the portal hangs.
class TestSafeApplication : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void failingHandlersAreReportedAndTheProgramGoesOn_data();
    void failingHandlersAreReportedAndTheProgramGoesOn();
    void backgroundWorkStoppedWhilePortalHangs();

private:
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    std::unique_ptr<MessageBoxAnswers> m_answers;
};

void TestSafeApplication::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
    m_answers = std::make_unique<MessageBoxAnswers>();
}

void TestSafeApplication::cleanup()
{
    m_answers.reset();
    m_portal.reset();
    m_folder.reset();
}

void TestSafeApplication::failingHandlersAreReportedAndTheProgramGoesOn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click handler") << "click";
    QTest::newRow("a queued slot") << "queued";
    QTest::newRow("a timer") << "timer";
}

void TestSafeApplication::failingHandlersAreReportedAndTheProgramGoesOn()
{
    QFETCH(QString, how);
    QVERIFY(qobject_cast<SafeApplication*>(QCoreApplication::instance()));
    const int failuresBefore = SafeApplication::handlerFailureCount();
    QPushButton button(QStringLiteral("Go"));
    button.show();
    auto fail = [] { throw Exception(QStringLiteral("The record has no field MaterialID")); };
    if (how == QLatin1String("click")) {
        connect(&button, &QPushButton::clicked, this, fail);
        QTest::mouseClick(&button, Qt::LeftButton);
    } else if (how == QLatin1String("queued")) {
        QMetaObject::invokeMethod(this, fail, Qt::QueuedConnection);
    } else {
        QTimer::singleShot(0, this, fail);
    }
    QTRY_COMPARE(m_answers->boxes().size(), 1);
    QCOMPARE(m_answers->boxes()[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_answers->boxes()[0].text, QStringLiteral("The record has no field MaterialID"));
    QCOMPARE(SafeApplication::handlerFailureCount(), failuresBefore + 1);
    QCOMPARE(SafeApplication::lastHandlerFailure(), QStringLiteral("The record has no field MaterialID"));
    // The program goes on: events are still delivered.
    int clicks = 0;
    connect(&button, &QPushButton::pressed, this, [&clicks] { ++clicks; });
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(clicks, 1);
}

void TestSafeApplication::backgroundWorkStoppedWhilePortalHangs()
{
    m_portal->server()->setBehaviour(QStringLiteral("*"), PortalBehaviour::hangUp());
    // A portal call from a window, a picture set and a single picture, all waiting on the portal.
    QObject window;
    bool completed = false;
    PortalCall::start(
        &window,
        [url = m_portal->baseUrl()](const std::atomic_bool* cancel) {
            HttpRequestOptions options;
            options.cancel = cancel;
            options.timeoutMs = 60000;
            HttpClient::get(QUrl(url + QStringLiteral("/WebService/CorvantaService.asmx")), options);
        },
        [&completed](const QString&) { completed = true; });
    ClientDataSet page;
    page.addField(QStringLiteral("Pic"), FieldType::String, 80);
    page.createDataSet();
    page.append();
    page.setValue(0, QStringLiteral("Picture/Stone/slow.jpg"));
    page.post();
    PicCdsSet(&page, QStringLiteral("Pic"), nullptr, true, nullptr);
    // And the product window's own picture.
    QLabel picture;
    CommonMethod::StartPictureLoad(&picture, QStringLiteral("Picture/Stone/13S.jpg"),
                                   m_folder->file(QStringLiteral("picture/")), QStringLiteral("13S.jpg"));
    QTRY_COMPARE(m_portal->server()->requests().size(), 3);
    QCOMPARE(PortalCall::liveCount(), 1);
    QVERIFY(Imbrel::liveThreadCount() > 0);

    // The end of the program: everything is stopped and joined within the bound.
    QVERIFY(SafeApplication::stopBackgroundWork(2000));
    QCOMPARE(PortalCall::liveCount(), 0);
    QCOMPARE(Imbrel::liveThreadCount(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!completed); // a stopped call reports nothing
    QVERIFY(picture.pixmap().isNull());
}

int main(int argc, char** argv)
{
    SafeApplication app(argc, argv);
    TestSafeApplication test;
    return QTest::qExec(&test, argc, argv);
}

#include "TestSafeApplication.moc"
