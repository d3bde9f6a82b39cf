// The outbox as the user sees it: the main window's pane counts the waiting
// messages, its click opens the outbox window, which lists them and sends or
// deletes them; the program's start sends what an earlier run left waiting.

#include "ClosedPort.h"
#include "ServicePortal.h"
#include "WindowTestWorld.h"

#include "app/TfrmTamsker.h"
#include "dovra/Dovra.h"
#include "dovra/OutboxStore.h"
#include "member/TfrmOutbox.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramTexts.h"
#include "services/Outbox.h"
#include "services/PortalCall.h"
#include "services/PortalMessage.h"
#include "ui/SharedState.h"
#include "ui/StatusPane.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTest>

#include <memory>

class TestOutboxWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void paneCountsAndOpensTheList_data();
    void paneCountsAndOpensTheList();
    void deleteThenSendNow();
    void failedSendShowsAttemptsAndError();
    void startSendsWhatAnEarlierRunLeft();
    void closingTheProgramDuringARunIsSafe();

private:
    // Messages kept as if the portal could not be reached when they were written.
    static void keepComplaints(const QStringList& texts);
    TfrmOutbox* openFromPane(TfrmTamsker& window);

    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<ServicePortal> m_portal;
};

void TestOutboxWindow::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_portal = std::make_unique<ServicePortal>();
    QVERIFY(m_portal->started());
    m_portal->folder().copyDeliveredData();
    m_world->setConnected(true);
}

void TestOutboxWindow::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    PortalConfig::setBaseUrl(QString());
    LanguageFlag = 0;
    ProgramTexts::setLanguage(0);
    Dovra::closeDatabases();
    m_portal.reset();
    m_world.reset();
}

void TestOutboxWindow::keepComplaints(const QStringList& texts)
{
    for (const QString& text : texts)
        Outbox::keep(PortalMessage::complaint(QStringLiteral("C42"), text));
}

TfrmOutbox* TestOutboxWindow::openFromPane(TfrmTamsker& window)
{
    QTest::mouseClick(window.rzstspnOutbox, Qt::LeftButton);
    return window.findChild<TfrmOutbox*>(QStringLiteral("frmOutbox"));
}

void TestOutboxWindow::paneCountsAndOpensTheList_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QStringList>("kinds");
    QTest::newRow("English") << 0 << "2 message(s) waiting to be sent"
                             << QStringList{"Message", "Written", "Attempts", "Last error"}
                             << QStringList{"Complaint or request", "Recommendation by e-mail"};
    QTest::newRow("Chinese") << 1 << "2 条消息待发送" << QStringList{"消息", "写于", "尝试次数", "最近的错误"}
                             << QStringList{"投诉建议", "邮件推荐"};
}

void TestOutboxWindow::paneCountsAndOpensTheList()
{
    QFETCH(int, language);
    QFETCH(QString, pane);
    QFETCH(QStringList, headers);
    QFETCH(QStringList, kinds);
    LanguageFlag = language;
    // Out of reach for the whole test: the start's run keeps them.
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    TfrmTamsker window;
    window.show();
    QVERIFY(window.rzstspnOutbox->isHidden()); // nothing waits
    keepComplaints({QStringLiteral("first")});
    Outbox::keep(PortalMessage::recommendation(QStringLiteral("{7}"), QStringLiteral("friend@stone.example"),
                                               QStringLiteral("Look"), QStringLiteral("second"), QStringLiteral("A")));
    QVERIFY(!window.rzstspnOutbox->isHidden());
    QCOMPARE(window.rzstspnOutbox->text(), pane);
    QTRY_VERIFY(!window.outbox()->isSending());

    TfrmOutbox* list = openFromPane(window);
    QVERIFY(list);
    QVERIFY(list->isVisible());
    QCOMPARE(list->gridOutbox->rowCount(), 2);
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(list->gridOutbox->horizontalHeaderItem(c)->text(), headers[c]);
    QCOMPARE(list->gridOutbox->item(0, 0)->text(), kinds[0]); // oldest first
    QCOMPARE(list->gridOutbox->item(1, 0)->text(), kinds[1]);
    QVERIFY(!list->gridOutbox->item(0, 1)->text().isEmpty());
    QCOMPARE(list->gridOutbox->item(1, 2)->text(), QStringLiteral("0"));
    // A second click brings up the same window.
    QCOMPARE(openFromPane(window), list);
    QCOMPARE(window.findChildren<TfrmOutbox*>().size(), 1);
}

void TestOutboxWindow::deleteThenSendNow()
{
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    TfrmTamsker window;
    window.show();
    keepComplaints({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    TfrmOutbox* list = openFromPane(window);
    QVERIFY(list);
    QVERIFY(!list->btnDelete->isEnabled()); // nothing selected
    list->gridOutbox->selectRow(1);
    QVERIFY(list->btnDelete->isEnabled());
    QTest::mouseClick(list->btnDelete, Qt::LeftButton);
    QCOMPARE(m_world->boxes().last().kind, MessageBox::Kind::YesNo);
    QCOMPARE(list->gridOutbox->rowCount(), 2);
    QCOMPARE(window.rzstspnOutbox->text(), QStringLiteral("2 message(s) waiting to be sent"));

    // Asked and answered no: nothing is deleted.
    m_world->messageBoxes().answerAll(false);
    list->gridOutbox->selectRow(0);
    QTest::mouseClick(list->btnDelete, Qt::LeftButton);
    QCOMPARE(list->gridOutbox->rowCount(), 2);

    PortalConfig::setBaseUrl(QString());
    QVERIFY(list->btnSendNow->isEnabled());
    QTest::mouseClick(list->btnSendNow, Qt::LeftButton);
    QTRY_COMPARE(list->gridOutbox->rowCount(), 0);
    QVERIFY(window.rzstspnOutbox->isHidden());
    QVERIFY(!list->btnSendNow->isEnabled());
    const QList<ReceivedMessage> messages = m_portal->services().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].field(QStringLiteral("conect")), QStringLiteral("one"));
    QCOMPARE(messages[1].field(QStringLiteral("conect")), QStringLiteral("three"));
}

void TestOutboxWindow::failedSendShowsAttemptsAndError()
{
    PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    Outbox outbox;
    keepComplaints({QStringLiteral("one"), QStringLiteral("two")});
    auto* list = new TfrmOutbox(&outbox);
    const auto close = qScopeGuard([list] { list->close(); });
    list->show();
    QTest::mouseClick(list->btnSendNow, Qt::LeftButton);
    QVERIFY(!list->btnSendNow->isEnabled()); // while it runs
    QTRY_VERIFY(list->btnSendNow->isEnabled());
    QCOMPARE(list->gridOutbox->rowCount(), 2);
    QCOMPARE(list->gridOutbox->item(0, 2)->text(), QStringLiteral("1"));
    QCOMPARE(list->gridOutbox->item(0, 3)->text(), ProgramTexts::text(QStringLiteral("ServiceUnreachable")));
    QCOMPARE(list->gridOutbox->item(1, 2)->text(), QStringLiteral("0")); // the run stopped at the first
    QVERIFY(m_portal->services().messages().isEmpty());
}

// Messages an earlier run could not send go when the program starts.
void TestOutboxWindow::startSendsWhatAnEarlierRunLeft()
{
    keepComplaints({QStringLiteral("left over")});
    TfrmTamsker window;
    QCOMPARE(window.rzstspnOutbox->text(), QStringLiteral("1 message(s) waiting to be sent"));
    window.show();
    QTRY_VERIFY(window.rzstspnOutbox->isHidden());
    QCOMPARE(m_portal->services().messages().size(), 1);
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 0);
}

// The main window closes while the outbox waits on a silent portal: the run
// ends at once, and the message stays for the next start.
void TestOutboxWindow::closingTheProgramDuringARunIsSafe()
{
    m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::hangUp());
    keepComplaints({QStringLiteral("later")});
    auto window = std::make_unique<TfrmTamsker>();
    window->show();
    QTRY_VERIFY(window->outbox()->isSending());
    QTRY_VERIFY(!m_portal->server()->requests().isEmpty());
    window.reset();
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 5000);
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 1);
}

QTEST_MAIN(TestOutboxWindow)
#include "TestOutboxWindow.moc"
