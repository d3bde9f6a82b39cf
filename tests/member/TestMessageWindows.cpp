#include "ClosedPort.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "WindowTestWorld.h"

#include "dovra/Dovra.h"
#include "dovra/OutboxStore.h"
#include "member/TfrmContact.h"
#include "member/Tfrm_ContactUs.h"
#include "member/Tfrmsender_Email.h"
#include "platform/Connectivity.h"
#include "platform/HttpClient.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramTexts.h"
#include "services/Outbox.h"
#include "services/PortalCall.h"
#include "services/SoapProxy.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

class TestMessageWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void emailChecksInOrder_data();
    void emailChecksInOrder();
    void emailSentAsTyped_data();
    void emailSentAsTyped();
    void emailServiceDownKeepsWindow_data();
    void emailServiceDownKeepsWindow();
    void complaintRefusedWhenBlank_data();
    void complaintRefusedWhenBlank();
    void complaintSentWithCompany();
    void complaintNotSentSaysSoPlainly_data();
    void complaintNotSentSaysSoPlainly();
    void emailRefusedByPortalSaysSendFailed();
    void unreachableMessageWaitsInOutbox_data();
    void unreachableMessageWaitsInOutbox();
    void answeredFailureStaysInWindow_data();
    void answeredFailureStaysInWindow();
    void closingDuringHungCallIsSafe_data();
    void closingDuringHungCallIsSafe();
    void contactWindowFollowsLanguage_data();
    void contactWindowFollowsLanguage();

private:
    std::unique_ptr<ServicePortal> m_portal;
    std::unique_ptr<WindowTestWorld> m_world;
};

void TestMessageWindows::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_portal = std::make_unique<ServicePortal>();
    QVERIFY(m_portal->started());
    m_portal->folder().copyDeliveredData();
}

void TestMessageWindows::cleanup()
{
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    Connectivity::setOverride(std::nullopt);
    Dovra::closeDatabases();
    m_portal.reset();
    m_world.reset();
}

void TestMessageWindows::emailChecksInOrder_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("empty address") << "   "
                                   << ""
                                   << "Please enter the e-mail address of your friend."
                                   << "edt_email";
    QTest::newRow("badly formed address") << "friend@stone"
                                          << ""
                                          << "The e-mail address is not valid. Please check it."
                                          << "edt_email";
    QTest::newRow("empty subject") << "friend@stone.example"
                                   << "  "
                                   << "Please enter a subject."
                                   << "edt_subject";
}

void TestMessageWindows::emailChecksInOrder()
{
    QFETCH(QString, email);
    QFETCH(QString, subject);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    auto* window = new Tfrmsender_Email;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->edt_email->setText(email);
    window->edt_subject->setText(subject);
    QTest::mouseClick(window->btn_ok, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, message);
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(m_portal->services().messages().isEmpty()); // nothing sent
    QVERIFY(frmsender_Email);
    window->close();
    QTRY_VERIFY(!frmsender_Email); // closing frees it and clears its variable
}

void TestMessageWindows::emailSentAsTyped_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("flag");
    QTest::newRow("English") << 0 << "A";
    QTest::newRow("Chinese") << 1 << "B";
}

void TestMessageWindows::emailSentAsTyped()
{
    QFETCH(int, language);
    QFETCH(QString, flag);
    LanguageFlag = language;
    auto* window = new Tfrmsender_Email;
    QPointer<Tfrmsender_Email> alive(window);
    window->ps_MaterialID = QStringLiteral("{1A2B}");
    window->show();
    window->edt_email->setText(QStringLiteral("friend@stone.example "));
    window->edt_subject->setText(QStringLiteral("  Look at this granite  "));
    window->memo1->setPlainText(QStringLiteral("\n  Black Galaxy, 2 cm slabs \n"));
    QTest::mouseClick(window->btn_ok, Qt::LeftButton);
    QTRY_COMPARE(m_world->boxes().size(), 1);

    const QList<ReceivedMessage> messages = m_portal->services().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].operation, QStringLiteral("InsertEmail"));
    QCOMPARE(messages[0].field(QStringLiteral("s_Materialid")), QStringLiteral("{1A2B}"));
    QCOMPARE(messages[0].field(QStringLiteral("s_email")), QStringLiteral("friend@stone.example ")); // blank kept
    QCOMPARE(messages[0].field(QStringLiteral("s_subject")), QStringLiteral("Look at this granite"));
    QCOMPARE(messages[0].field(QStringLiteral("s_Content")), QStringLiteral("Black Galaxy, 2 cm slabs"));
    QCOMPARE(messages[0].field(QStringLiteral("flg")), flag);
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text,
             language == 1 ? QStringLiteral("推荐邮件已发送。") : QStringLiteral("Your recommendation has been sent."));
    QTRY_VERIFY(!alive); // sent: the window closes
}

void TestMessageWindows::emailServiceDownKeepsWindow_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << 0
                             << "The recommendation could not be sent: "
                                "The portal could not answer just now. Please try again later.";
    QTest::newRow("Chinese") << 1 << "推荐邮件发送失败：门户网站暂时无法响应，请稍后重试。";
}

// The user is told in the program's language that the portal did not answer;
// the status and the service's address are for the log only.
void TestMessageWindows::emailServiceDownKeepsWindow()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    LanguageFlag = language;
    ProgramTexts::setLanguage(language);
    m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::httpStatus(500));
    auto* window = new Tfrmsender_Email;
    window->show();
    window->edt_email->setText(QStringLiteral("friend@stone.example"));
    QTest::mouseClick(window->btn_ok, Qt::LeftButton);
    QTRY_COMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_world->boxes()[0].text, message);
    QVERIFY(window->isVisible());
    window->close();
}

void TestMessageWindows::complaintRefusedWhenBlank_data()
{
    QTest::addColumn<QString>("content");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks and line breaks") << "  \n\t \n ";
}

void TestMessageWindows::complaintRefusedWhenBlank()
{
    QFETCH(QString, content);
    LoginFlag = QStringLiteral("Y");
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("C42"));
    auto* window = new Tfrm_ContactUs;
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    window->Memo1->setPlainText(content);
    QTest::mouseClick(window->btn_submit, Qt::LeftButton);
    QCOMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].text, QStringLiteral("Please write your complaint or request first."));
    QTRY_COMPARE(QApplication::focusWidget(), window->Memo1);
    QVERIFY(m_portal->services().messages().isEmpty());
    window->close();
}

void TestMessageWindows::complaintSentWithCompany()
{
    LoginFlag = QStringLiteral("Y");
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("C42"));
    auto* window = new Tfrm_ContactUs;
    QPointer<Tfrm_ContactUs> alive(window);
    window->show();
    QCOMPARE(window->ls_companyid, QStringLiteral("C42"));
    window->Memo1->setPlainText(QStringLiteral("  The supplier did not answer my request.  "));
    QTest::mouseClick(window->btn_submit, Qt::LeftButton);
    QTRY_VERIFY(!m_world->boxes().isEmpty());
    const QList<ReceivedMessage> messages = m_portal->services().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].operation, QStringLiteral("ContactUs"));
    QCOMPARE(messages[0].field(QStringLiteral("companyid")), QStringLiteral("C42"));
    QCOMPARE(messages[0].field(QStringLiteral("conect")), QStringLiteral("The supplier did not answer my request."));
    QCOMPARE(m_world->boxes().last().text, QStringLiteral("Your request has been submitted."));
    QTRY_VERIFY(!alive);
}

void TestMessageWindows::complaintNotSentSaysSoPlainly_data()
{
    // The portal took the request and closed the connection, or its service
    // fails: it was reached, so the request is not kept for later.
    QTest::addColumn<bool>("dropped");
    QTest::addColumn<QString>("detail");
    QTest::newRow("connection dropped") << true << "Cannot read the service description";
    QTest::newRow("server error") << false << "500";
}

// The user reads what happened in plain words; the technical detail goes to the log.
void TestMessageWindows::complaintNotSentSaysSoPlainly()
{
    QFETCH(bool, dropped);
    QFETCH(QString, detail);
    if (dropped)
        m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::dropConnection());
    else
        m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::httpStatus(500));
    const auto restore = qScopeGuard([] { PortalConfig::setBaseUrl(QString()); });
    LoginFlag = QStringLiteral("Y");
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("C42"));
    // The detail goes to the log where the call failed.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("A portal call failed: .*") + detail));
    auto* window = new Tfrm_ContactUs;
    window->show();
    window->Memo1->setPlainText(QStringLiteral("The supplier did not answer my request."));
    QTest::mouseClick(window->btn_submit, Qt::LeftButton);
    QTRY_COMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::Error);
    QCOMPARE(m_world->boxes()[0].text,
             QStringLiteral("Your request could not be sent: the portal cannot be reached or did not answer. "
                            "Please check the Internet connection and try again later."));
    QVERIFY(window->isVisible()); // the text is still there to send again
    QCOMPARE(window->Memo1->toPlainText(), QStringLiteral("The supplier did not answer my request."));
    QVERIFY(window->btn_submit->isEnabled());
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 0);
    window->close();
}

void TestMessageWindows::emailRefusedByPortalSaysSendFailed()
{
    // The portal answers InsertEmail with false: the user is told, the window stays.
    const QString path = QStringLiteral("WebService/WebInfo.asmx");
    const HttpResponse wsdl =
        HttpClient::get(QUrl(m_portal->baseUrl() + QLatin1Char('/') + path + QStringLiteral("?wsdl")));
    QVERIFY(wsdl.ok());
    const QByteArray refused =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><InsertEmailResponse xmlns=\"http://www.corvanta-stone.com/\"><InsertEmailResult>false"
        "</InsertEmailResult></InsertEmailResponse></soap:Body></soap:Envelope>";
    const QByteArray wsdlText = wsdl.body;
    m_portal->server()->registerHandler(path, [wsdlText, refused](const ReceivedRequest& request) {
        if (request.method == "GET")
            return PortalResponse::make(200, "text/xml; charset=utf-8", wsdlText);
        return PortalResponse::make(200, "application/soap+xml; charset=utf-8", refused);
    });
    auto* window = new Tfrmsender_Email;
    QPointer<Tfrmsender_Email> alive(window);
    window->show();
    window->edt_email->setText(QStringLiteral("friend@stone.example"));
    QTest::mouseClick(window->btn_ok, Qt::LeftButton);
    QTRY_COMPARE(m_world->boxes().size(), 1);
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::Error);
    QVERIFY(m_world->boxes()[0].text.startsWith(QStringLiteral("The recommendation could not be sent")));
    QTest::qWait(50);
    QVERIFY(alive && window->isVisible()); // still open for another try
    QVERIFY(window->btn_ok->isEnabled());
    window->close();
}

namespace {

// Opens the window of the row with its fields filled, and clicks its send button.
QDialog* sendFrom(const QString& window)
{
    LoginFlag = QStringLiteral("Y");
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("C42"));
    if (window == QLatin1String("email")) {
        auto* w = new Tfrmsender_Email;
        w->ps_MaterialID = QStringLiteral("{1A2B}");
        w->show();
        w->edt_email->setText(QStringLiteral("friend@stone.example"));
        w->memo1->setPlainText(QStringLiteral("Black Galaxy, 2 cm slabs"));
        QTest::mouseClick(w->btn_ok, Qt::LeftButton);
        return w;
    }
    auto* w = new Tfrm_ContactUs;
    w->show();
    w->Memo1->setPlainText(QStringLiteral("The supplier did not answer my request."));
    QTest::mouseClick(w->btn_submit, Qt::LeftButton);
    return w;
}

// What the row's window sent, as the portal's log shows it.
QString sentText(const ReceivedMessage& message)
{
    return message.operation == QLatin1String("InsertEmail") ? message.field(QStringLiteral("s_Content"))
                                                             : message.field(QStringLiteral("conect"));
}

} // namespace

void TestMessageWindows::unreachableMessageWaitsInOutbox_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("saved");
    const QString english = QStringLiteral("Saved; it will be sent when the portal can be reached.");
    const QString chinese = QStringLiteral("已保存，将在可以连接门户网站时发送。");
    QTest::newRow("e-mail, refused, English") << "email"
                                              << "refused" << 0 << english;
    QTest::newRow("e-mail, no answer, Chinese") << "email"
                                                << "silent" << 1 << chinese;
    QTest::newRow("complaint, refused, Chinese") << "complaints"
                                                 << "refused" << 1 << chinese;
    QTest::newRow("complaint, no answer, English") << "complaints"
                                                   << "silent" << 0 << english;
}

// Unreachable: the user is told it waits, the window closes as after a send,
// and the message goes, once, when the connection returns.
void TestMessageWindows::unreachableMessageWaitsInOutbox()
{
    QFETCH(QString, window);
    QFETCH(QString, how);
    QFETCH(int, language);
    QFETCH(QString, saved);
    LanguageFlag = language;
    Connectivity::setOverride(false);
    Outbox outbox;
    if (how == QLatin1String("refused")) {
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    } else {
        PortalBehaviour silent = PortalBehaviour::hangUp();
        silent.times = 1; // the first request only: the portal answers again afterwards
        m_portal->setBehaviour(QStringLiteral("WebService/"), silent);
        SoapProxy::setDefaultTimeoutMs(300);
    }
    const auto restore = qScopeGuard([] { PortalConfig::setBaseUrl(QString()); });
    QPointer<QDialog> alive(sendFrom(window));
    QTRY_COMPARE_WITH_TIMEOUT(m_world->boxes().size(), 1, 10000);
    QCOMPARE(m_world->boxes()[0].kind, MessageBox::Kind::Information);
    QCOMPARE(m_world->boxes()[0].text, saved);
    QTRY_VERIFY(!alive);
    QCOMPARE(outbox.count(), 1);
    const OutboxEntry kept = outbox.entries().first();
    QCOMPARE(kept.kind, window == QLatin1String("email") ? QStringLiteral("InsertEmail") : QStringLiteral("ContactUs"));
    QVERIFY(m_portal->services().messages().isEmpty());

    PortalConfig::setBaseUrl(QString());
    SoapProxy::setDefaultTimeoutMs(10000);
    Connectivity::setOverride(true);
    QTRY_COMPARE(outbox.count(), 0);
    QTRY_VERIFY(!outbox.isSending());
    const QList<ReceivedMessage> messages = m_portal->services().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].operation, kept.kind);
    QCOMPARE(sentText(messages[0]), window == QLatin1String("email")
                                        ? QStringLiteral("Black Galaxy, 2 cm slabs")
                                        : QStringLiteral("The supplier did not answer my request."));
    if (window == QLatin1String("email")) {
        QCOMPARE(messages[0].field(QStringLiteral("s_Materialid")), QStringLiteral("{1A2B}"));
        QCOMPARE(messages[0].field(QStringLiteral("flg")), language == 1 ? QStringLiteral("B") : QStringLiteral("A"));
    } else {
        QCOMPARE(messages[0].field(QStringLiteral("companyid")), QStringLiteral("C42"));
    }
}

void TestMessageWindows::answeredFailureStaysInWindow_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("answer");
    QTest::newRow("e-mail, refused") << "email"
                                     << "false";
    QTest::newRow("e-mail, SOAP fault") << "email"
                                        << "fault";
    QTest::newRow("complaint, refused") << "complaints"
                                        << "false";
    QTest::newRow("complaint, SOAP fault") << "complaints"
                                           << "fault";
}

// The portal answered no or with a fault: nothing is kept for later, the
// window stays open with the text as typed.
void TestMessageWindows::answeredFailureStaysInWindow()
{
    QFETCH(QString, window);
    QFETCH(QString, answer);
    const QString path = QStringLiteral("WebService/WebInfo.asmx");
    const HttpResponse wsdl = HttpClient::get(QUrl(m_portal->baseUrl() + path + QStringLiteral("?wsdl")));
    QVERIFY(wsdl.ok());
    const QString operation =
        window == QLatin1String("email") ? QStringLiteral("InsertEmail") : QStringLiteral("ContactUs");
    const QByteArray refused =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                       "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><%1Response "
                       "xmlns=\"http://www.corvanta-stone.com/\"><%1Result>false</%1Result></%1Response>"
                       "</soap:Body></soap:Envelope>")
            .arg(operation)
            .toUtf8();
    const bool fault = answer == QLatin1String("fault");
    const QByteArray body = fault ? PortalAnswers::recorded("fault12.xml") : refused;
    const QByteArray wsdlText = wsdl.body;
    m_portal->server()->registerHandler(path, [wsdlText, body, fault](const ReceivedRequest& request) {
        if (request.method == "GET")
            return PortalResponse::make(200, "text/xml; charset=utf-8", wsdlText);
        return PortalResponse::make(fault ? 500 : 200, "application/soap+xml; charset=utf-8", body);
    });
    if (fault)
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("A portal call failed: .*Database is down")));
    QPointer<QDialog> alive(sendFrom(window));
    QTRY_COMPARE(m_world->boxes().size(), 1);
    QTest::qWait(50);
    QVERIFY(alive && alive->isVisible());
    if (auto* email = qobject_cast<Tfrmsender_Email*>(alive.data())) {
        QCOMPARE(email->memo1->toPlainText(), QStringLiteral("Black Galaxy, 2 cm slabs"));
        QCOMPARE(email->edt_email->text(), QStringLiteral("friend@stone.example"));
        QVERIFY(email->btn_ok->isEnabled());
    } else {
        auto* complaint = qobject_cast<Tfrm_ContactUs*>(alive.data());
        QVERIFY(complaint);
        QCOMPARE(complaint->Memo1->toPlainText(), QStringLiteral("The supplier did not answer my request."));
        QVERIFY(complaint->btn_submit->isEnabled());
    }
    QCOMPARE(OutboxStore(Dovra::databasePath(1)).count(), 0);
    alive->close();
}

void TestMessageWindows::closingDuringHungCallIsSafe_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("recommend by e-mail") << "email";
    QTest::newRow("complaints") << "complaints";
}

void TestMessageWindows::closingDuringHungCallIsSafe()
{
    QFETCH(QString, window);
    m_portal->setBehaviour(QStringLiteral("WebService/"), PortalBehaviour::hangUp());
    LoginFlag = QStringLiteral("Y");
    LoginPerson = std::make_unique<TPerson>(QStringLiteral("demo"), QStringLiteral("secret"), QStringLiteral("C42"));
    QPointer<QDialog> alive;
    if (window == QLatin1String("email")) {
        auto* w = new Tfrmsender_Email;
        alive = w;
        w->show();
        w->edt_email->setText(QStringLiteral("friend@stone.example"));
        QTest::mouseClick(w->btn_ok, Qt::LeftButton);
        QVERIFY(w->isSending());
        QVERIFY(!w->btn_ok->isEnabled());
        // The window takes input while the call waits.
        QTest::keyClicks(w->memo1, QStringLiteral("more"));
        QCOMPARE(w->memo1->toPlainText(), QStringLiteral("more"));
    } else {
        auto* w = new Tfrm_ContactUs;
        alive = w;
        w->show();
        w->Memo1->setPlainText(QStringLiteral("Please call me."));
        QTest::mouseClick(w->btn_submit, Qt::LeftButton);
        QVERIFY(w->isSending());
        QTest::keyClicks(w->Memo1, QStringLiteral("!"));
    }
    QTRY_VERIFY(!m_portal->server()->requests().isEmpty()); // the call is on the wire and hangs
    alive->close();
    QTRY_VERIFY(!alive);
    // Cancelled, not waited out: the thread is gone long before any time-out,
    // and nothing was shown for the closed window.
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 5000);
    QTest::qWait(100);
    QVERIFY(m_world->boxes().isEmpty());
}

void TestMessageWindows::contactWindowFollowsLanguage_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("English") << 0;
    QTest::newRow("Chinese") << 1;
}

void TestMessageWindows::contactWindowFollowsLanguage()
{
    QFETCH(int, language);
    LanguageFlag = language;
    const QStringList& opened = m_world->openedUrls();
    TfrmContact window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    QCOMPARE(window.panel_Cn->isVisible(), language == 1);
    QCOMPARE(window.panel_En->isVisible(), language == 0);
    QLabel* link = language == 1 ? window.sWebLabel1 : window.sWebLabel2;
    QVERIFY(link->text().contains(language == 1 ? QStringLiteral("我有新石种，加入石种库")
                                                : QStringLiteral("Submit your new stones")));
    Q_EMIT link->linkActivated(QStringLiteral("#"));
    QCOMPARE(opened, QStringList{m_portal->baseUrl() + QStringLiteral("/Main.aspx?pid=Office_SubmitNaturalStone")});
    QCOMPARE(window.Url, opened.first());
}

QTEST_MAIN(TestMessageWindows)
#include "TestMessageWindows.moc"
