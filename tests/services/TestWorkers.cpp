// The background workers against the substitute portal: the login codes,
// the five fair lists with the service up, down and partly failing, stop
// requests, the single picture, and what reaches the log and the disk.

#include "ClosedPort.h"
#include "FileBytes.h"
#include "PortalAnswers.h"
#include "ServicePortal.h"
#include "platform/ClientDataSet.h"
#include "platform/DiagnosticLog.h"
#include "platform/PortalConfig.h"
#include "services/RGetImage.h"
#include "services/RGetMainData.h"
#include "services/RLogin.h"
#include "services/SoapProxy.h"
#include "services/TPerson.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

struct LoginOutcome
{
    bool completed = false;
    int code = 99;
};

// Runs one login the way the login window does and waits for its completion.
LoginOutcome runLogin(TPerson& person, std::shared_ptr<SoapProxy> rio = std::make_shared<SoapProxy>())
{
    LoginOutcome outcome;
    QPointer<RLogin> worker = new RLogin(std::move(rio), nullptr, &person);
    QObject context;
    QObject::connect(worker, &RLogin::completed, &context, [&] {
        outcome.completed = true;
        outcome.code = worker->RLoginType;
    });
    worker->start();
    if (!QTest::qWaitFor([&] { return worker.isNull(); }, 30000))
        qWarning("the login worker did not end");
    return outcome;
}

const QStringList DoneLines = {
    QStringLiteral("RGetMainData.GetStoneFairSoap Done."),
    QStringLiteral("RGetMainData.GetStoneFairs Done."),
    QStringLiteral("RGetMainData.GetCommendStoneFairs Done."),
    QStringLiteral("RGetMainData.GetStoneFairsReports Done."),
    QStringLiteral("RGetMainData.GetRecentStoneFair Done."),
    QStringLiteral("RGetMainData.GetHotStoneFair Done."),
};

struct FairCounts
{
    bool completed = false;
    QList<int> rows; // fair, commended, reports, recent, hot; -1 = not open
};

FairCounts runFairWorker(std::function<void(RGetMainData*)> afterStart = nullptr)
{
    FairCounts counts;
    QPointer<RGetMainData> worker = new RGetMainData(QStringLiteral("B"));
    QObject context;
    QObject::connect(worker, &RGetMainData::completed, &context, [&] {
        counts.completed = true;
        for (ClientDataSet* ds : {worker->AFairCds.get(), worker->AComFairCds.get(), worker->AFairsReportsCds.get(),
                                  worker->ARecentStoneFairCds.get(), worker->AHotFairCds.get()})
            counts.rows << (ds->isActive() ? ds->recordCount() : -1);
        if (worker->ANewMemCds->isActive() || worker->AdCds->isActive())
            counts.rows << -99; // never filled
    });
    worker->start();
    if (afterStart)
        afterStart(worker);
    if (!QTest::qWaitFor([&] { return worker.isNull(); }, 30000))
        qWarning("the fair worker did not end");
    return counts;
}

void writeJpeg(const QString& fileName, Qt::GlobalColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    image.save(fileName, "JPEG");
}

} // namespace

class TestWorkers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void loginCodes_data();
    void loginCodes();
    void loginStoppedBeforeTheCall();
    void loginStopAbortsARunningCall();
    void passwordNeverWritten();
    void fairWorkerFillsTheFiveLists();
    void fairWorkerWithTheServiceDown_data();
    void fairWorkerWithTheServiceDown();
    void oneFailingListLeavesTheOthers();
    void getImageForAnExistingFileFetchesNothing();
    void getImageFetchesAMissingFile();
    void loadPictureFile_data();
    void loadPictureFile();

private:
    QTemporaryDir m_logDir;
    QString m_log;
};

void TestWorkers::initTestCase()
{
    m_log = m_logDir.filePath(QStringLiteral("Varnelle.log"));
    DiagnosticLog::install(m_log);
    QLoggingCategory::setFilterRules(QStringLiteral("varnelle.*.debug=true"));
}

void TestWorkers::cleanupTestCase()
{
    DiagnosticLog::uninstall();
}

void TestWorkers::loginCodes_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("code");

    QTest::newRow("accepted") << ""
                              << "demo"
                              << "stone2026" << 1;
    QTest::newRow("accepted by e-mail") << ""
                                        << "Demo@Varnelle-Demo.test"
                                        << "stone2026" << 1;
    QTest::newRow("refused") << ""
                             << "demo"
                             << "Stone2026" << 0;
    QTest::newRow("unknown user") << ""
                                  << "nobody"
                                  << "stone2026" << 0;
    QTest::newRow("two rows") << "login-two-rows.xml"
                              << "demo"
                              << "stone2026" << -2;
    QTest::newRow("nothing converted") << "empty"
                                       << "demo"
                                       << "stone2026" << -3;
    QTest::newRow("connection refused") << "refused"
                                        << "demo"
                                        << "stone2026" << -1;
    QTest::newRow("no answer") << "hang"
                               << "demo"
                               << "stone2026" << -1;
    QTest::newRow("HTTP 500") << "500"
                              << "demo"
                              << "stone2026" << -1;
    QTest::newRow("SOAP fault") << "fault12.xml"
                                << "demo"
                                << "stone2026" << -1;
    QTest::newRow("malformed") << "malformed.xml"
                               << "demo"
                               << "stone2026" << -1;
    QTest::newRow("unmappable") << "wrong-shape.xml"
                                << "demo"
                                << "stone2026" << -1;
    QTest::newRow("10 MB") << "huge"
                           << "demo"
                           << "stone2026" << -1;
}

void TestWorkers::loginCodes()
{
    QFETCH(QString, misbehaviour);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, code);

    ServicePortal portal;
    const QString path = QStringLiteral("WebService/CorvantaService.asmx");
    const QByteArray soap = "application/soap+xml; charset=utf-8";
    if (misbehaviour == QLatin1String("refused"))
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    else if (misbehaviour == QLatin1String("hang"))
        portal.setBehaviour(path, PortalBehaviour::hangUp());
    else if (misbehaviour == QLatin1String("500"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(500));
    else if (misbehaviour == QLatin1String("empty"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(200, QByteArray(), soap));
    else if (misbehaviour == QLatin1String("huge"))
        portal.setBehaviour(path, PortalBehaviour::replaceBody(QByteArray(10 * 1024 * 1024, ' '), soap));
    else if (misbehaviour == QLatin1String("fault12.xml"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(500, PortalAnswers::recorded(misbehaviour), soap));
    else if (!misbehaviour.isEmpty())
        portal.setBehaviour(path, PortalBehaviour::replaceBody(PortalAnswers::recorded(misbehaviour), soap));

    auto rio = std::make_shared<SoapProxy>();
    rio->setTimeoutMs(500);
    TPerson person(user, password, QString());
    const LoginOutcome outcome = runLogin(person, rio);
    QVERIFY(outcome.completed);
    QCOMPARE(outcome.code, code);
    if (code == 1) {
        QCOMPARE(person.ACompanyID, portal.services().market().member().companyId);
        QCOMPARE(person.AEmail, QStringLiteral("demo@varnelle-demo.test"));
    } else {
        QVERIFY(person.ACompanyID.isEmpty());
        QVERIFY(person.AEmail.isEmpty());
    }
    QVERIFY(!rio->hasOnAfterExecute()); // the window's proxy keeps nothing of the finished worker
}

void TestWorkers::loginStoppedBeforeTheCall()
{
    ServicePortal portal;
    TPerson person(QStringLiteral("demo"), QStringLiteral("stone2026"), QString());
    bool completed = false;
    QPointer<RLogin> worker = new RLogin(std::make_shared<SoapProxy>(), nullptr, &person);
    QObject context;
    connect(worker, &RLogin::completed, &context, [&] { completed = true; });
    worker->stop();
    worker->start();
    QTRY_VERIFY(worker.isNull()); // freed all the same
    QVERIFY(!completed);          // the handler was detached
    QVERIFY(portal.posts().isEmpty());
    QVERIFY(person.ACompanyID.isEmpty());
}

void TestWorkers::loginStopAbortsARunningCall()
{
    ServicePortal portal;
    portal.setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"), PortalBehaviour::hangUp());
    TPerson person(QStringLiteral("demo"), QStringLiteral("stone2026"), QString());
    auto rio = std::make_shared<SoapProxy>(); // default time-out: only the stop ends the call soon
    bool completed = false;
    QPointer<RLogin> worker = new RLogin(rio, nullptr, &person);
    QObject context;
    connect(worker, &RLogin::completed, &context, [&] { completed = true; });
    worker->start();
    QTRY_COMPARE(portal.posts().size(), 1);
    worker->stop();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 5000);
    QVERIFY(!completed);
    QVERIFY(person.ACompanyID.isEmpty());
}

void TestWorkers::passwordNeverWritten()
{
    ServicePortal portal;
    const QString secret = QStringLiteral("Zq7-unique-secret");
    TPerson person(QStringLiteral("demo"), secret, QString());
    QCOMPARE(runLogin(person).code, 0);
    TPerson accepted(QStringLiteral("demo"), QStringLiteral("stone2026"), QString());
    QCOMPARE(runLogin(accepted).code, 1);

    const QString log = QString::fromUtf8(FileBytes::read(m_log));
    QVERIFY(log.contains(QLatin1String("MemberLogin"))); // the log did see the calls
    QVERIFY(!log.contains(secret));
    QVERIFY(!log.contains(QLatin1String("stone2026")));
    QDirIterator files(portal.folder().path(), QDir::Files, QDirIterator::Subdirectories);
    int copies = 0;
    while (files.hasNext()) {
        const QString name = files.next();
        copies += name.endsWith(QLatin1String("MemberLogin.xml")) ? 1 : 0;
        QVERIFY2(!QString::fromUtf8(FileBytes::read(name)).contains(secret), qPrintable(name));
        QVERIFY2(!QString::fromUtf8(FileBytes::read(name)).contains(QLatin1String("stone2026")), qPrintable(name));
    }
    QCOMPARE(copies, 1);
}

void TestWorkers::fairWorkerFillsTheFiveLists()
{
    ServicePortal portal;
    const FairCounts counts = runFairWorker();
    QVERIFY(counts.completed);
    const DemoMarket& market = portal.services().market();
    QCOMPARE(counts.rows, (QList<int>{int(market.allFairs().size()), 10, 3, 6, 6}));
    QVERIFY(QFile::exists(portal.folder().file(QStringLiteral("XML/GetHotStoneFair.xml"))));
}

void TestWorkers::fairWorkerWithTheServiceDown_data()
{
    QTest::addColumn<QString>("misbehaviour");
    QTest::newRow("connection refused") << "refused";
    QTest::newRow("HTTP 500") << "500";
    QTest::newRow("no answer") << "hang";
}

void TestWorkers::fairWorkerWithTheServiceDown()
{
    QFETCH(QString, misbehaviour);
    ServicePortal portal;
    const QString path = QStringLiteral("webservice/stonefair.asmx");
    if (misbehaviour == QLatin1String("refused"))
        PortalConfig::setBaseUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort()));
    else if (misbehaviour == QLatin1String("500"))
        portal.setBehaviour(path, PortalBehaviour::httpStatus(500));
    else
        portal.setBehaviour(path, PortalBehaviour::hangUp());
    SoapProxy::setDefaultTimeoutMs(300); // the worker makes its own proxy

    QFile(m_log).resize(0);
    const FairCounts counts = runFairWorker();
    QVERIFY(counts.completed); // the window's handler still runs
    for (int rows : counts.rows)
        QVERIFY(rows <= 0); // every list empty (never opened)

    const QString log = QString::fromUtf8(FileBytes::read(m_log));
    int at = 0;
    for (const QString& line : DoneLines) {
        const int found = log.indexOf(line, at);
        QVERIFY2(found >= 0, qPrintable(line));
        at = found + line.size();
    }
    QVERIFY(log.contains(QLatin1String("Exit Tamsker.exe::RGetMainData.Execute")));
}

void TestWorkers::oneFailingListLeavesTheOthers()
{
    ServicePortal portal;
    PortalBehaviour once = PortalBehaviour::httpStatus(500);
    once.times = 1; // only the first call: GetStoneFairs
    portal.setBehaviour(QStringLiteral("webservice/stonefair.asmx"), once);
    const FairCounts counts = runFairWorker();
    QVERIFY(counts.completed);
    QCOMPARE(counts.rows, (QList<int>{-1, 10, 3, 6, 6}));
}

void TestWorkers::getImageForAnExistingFileFetchesNothing()
{
    ServicePortal portal;
    const QString folder = portal.folder().file(QStringLiteral("picture/"));
    writeJpeg(folder + QStringLiteral("carrara-1B.jpg"), Qt::red);
    QLabel label;
    new RGetImage(&label, QStringLiteral("Picture/Stone/carrara-1B.jpg"), folder, QStringLiteral("carrara-1B.jpg"));
    QTRY_VERIFY(!label.pixmap().isNull());
    QCOMPARE(label.pixmap().size(), QSize(8, 6));
    QTest::qWait(50);
    QVERIFY(portal.server()->requests().isEmpty());
}

void TestWorkers::getImageFetchesAMissingFile()
{
    ServicePortal portal;
    writeJpeg(portal.server()->dataFolder() + QStringLiteral("/Picture/Stone/nero-2B.jpg"), Qt::blue);
    const QString folder = portal.folder().file(QStringLiteral("picture/"));
    QDir().mkpath(folder);
    QLabel label;
    new RGetImage(&label, QStringLiteral("Picture/Stone/nero-2B.jpg"), folder, QStringLiteral("nero-2B.jpg"));
    QTRY_VERIFY(!label.pixmap().isNull());
    QVERIFY(QFile::exists(folder + QStringLiteral("nero-2B.jpg")));
}

void TestWorkers::loadPictureFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content"); // empty = no file
    QTest::addColumn<bool>("loaded");

    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray jpeg, png;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "JPEG");
    }
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        image.save(&b, "PNG");
    }
    QTest::newRow("jpeg") << "a.jpg" << jpeg << true;
    QTest::newRow("upper-case name") << "A.JPG" << jpeg << true;
    QTest::newRow("gif") << "b.gif" << PortalAnswers::recorded(QStringLiteral("pixel.gif")) << true;
    QTest::newRow("png named jpg") << "c.jpg" << png << true;
    QTest::newRow("jpeg named gif") << "d.gif" << jpeg << true;
    QTest::newRow("not a picture") << "e.jpg" << QByteArray("plain text, no picture") << false;
    QTest::newRow("missing") << "f.jpg" << QByteArray() << false;
}

void TestWorkers::loadPictureFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, loaded);

    QTemporaryDir dir;
    const QString fileName = dir.filePath(name);
    if (!content.isEmpty()) {
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QLabel label;
    QCOMPARE(LoadPictureFile(&label, fileName), loaded);
    QCOMPARE(!label.pixmap().isNull(), loaded);
}

QTEST_MAIN(TestWorkers)
#include "TestWorkers.moc"
