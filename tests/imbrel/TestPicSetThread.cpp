#include "FileBytes.h"
#include "ImbrelFixtures.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"

#include "imbrel/ImageUtil.h"
#include "imbrel/Imbrel.h"
#include "imbrel/Mothe.h"
#include "imbrel/TPicSetThread.h"
#include "platform/ClientDataSet.h"
#include "portal/PortalServer.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(QList<QStringList>)

namespace {
// One worker run over a working copy, as the coordinator starts it.
struct Run
{
    std::shared_ptr<ClientDataSet> copy = std::make_shared<ClientDataSet>();
    std::shared_ptr<std::atomic_bool> finished = std::make_shared<std::atomic_bool>(false);
    std::unique_ptr<TPicSetThread> worker;

    QByteArray picture(int row, const QString& column) const
    {
        return copy->valueAt(row, copy->fieldIndex(column)).toByteArray();
    }
};
} // namespace

// The worker: where each picture comes from, what a record gets when its
// picture cannot be had, the download pool and the stop request.
class TestPicSetThread : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fillsPictureColumn_data();
    void fillsPictureColumn();
    void countryColumnBesidePictureColumn();
    void moreMissingPicturesThanPoolSlots();
    void stopDuringWaitingEndsRunAtOnce();

private:
    void placeFiles(const QString& root, const QStringList& files) const;
    QByteArray fixture(const QString& name) const;
    std::unique_ptr<Run> start(const QStringList& fields, const QList<QStringList>& records, const QString& urlField,
                               bool online) const;
    QStringList requestedPaths(const QByteArray& method) const;

    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
};

void TestPicSetThread::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
}

void TestPicSetThread::cleanup()
{
    QTRY_COMPARE(Imbrel::liveThreadCount(), 0);
    m_portal.reset();
    m_folder.reset();
}

QByteArray TestPicSetThread::fixture(const QString& name) const
{
    if (name == QLatin1String("builtin"))
        return ImageUtil::BuiltInNoPhoto().data;
    if (name == QLatin1String("garbage"))
        return QByteArray("<html>this is no picture</html>");
    if (name == QLatin1String("nophoto"))
        return Fixtures::jpeg(Qt::gray);
    if (name == QLatin1String("countryNophoto"))
        return Fixtures::jpeg(Qt::darkGray);
    return Fixtures::jpeg(QColor(name));
}

// "relative/path=fixture" entries.
void TestPicSetThread::placeFiles(const QString& root, const QStringList& files) const
{
    for (const QString& entry : files) {
        const QString path = entry.section(QLatin1Char('='), 0, 0);
        QVERIFY(FileBytes::write(root + path, fixture(entry.section(QLatin1Char('='), 1))));
    }
}

std::unique_ptr<Run> TestPicSetThread::start(const QStringList& fields, const QList<QStringList>& records,
                                             const QString& urlField, bool online) const
{
    auto run = std::make_unique<Run>();
    for (const QString& field : fields)
        run->copy->addField(field, FieldType::String, 200);
    run->copy->createDataSet();
    for (const QStringList& values : records) {
        run->copy->append();
        for (int i = 0; i < values.size(); ++i)
            run->copy->setValue(i, QString(values[i]).replace(QLatin1Char('@'), m_folder->path()));
        run->copy->post();
    }
    run->copy->mergeChangeLog();
    run->worker = std::make_unique<TPicSetThread>(run->copy, urlField, online, run->finished);
    run->worker->start();
    return run;
}

QStringList TestPicSetThread::requestedPaths(const QByteArray& method) const
{
    QStringList paths;
    for (const ReceivedRequest& request : m_portal->server()->requests()) {
        if (request.method == method)
            paths << request.path;
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

void TestPicSetThread::fillsPictureColumn_data()
{
    QTest::addColumn<QStringList>("references"); // one record each; '@' = the program folder
    QTest::addColumn<bool>("online");
    QTest::addColumn<QStringList>("onDisk");   // below the program folder
    QTest::addColumn<QStringList>("onPortal"); // below the portal's data folder
    QTest::addColumn<QStringList>("expected"); // the fixture each record's picture is
    QTest::addColumn<QStringList>("fetched");  // GET requests, sorted
    QTest::addColumn<int>("downloads");
    QTest::addColumn<int>("failures");

    const QString nophoto = QStringLiteral("picture/Nophoto.jpg=nophoto");
    QTest::newRow("all on disk") << QStringList{"Picture/Stone/aS.jpg", "Picture/Stone/bB.jpg"} << true
                                 << QStringList{"picture/aS.jpg=red", "picture/bS.jpg=green", nophoto} << QStringList{}
                                 << QStringList{"red", "green"} << QStringList{} << 0 << 0;
    QTest::newRow("missing one downloaded as the small picture")
        << QStringList{"Picture/Stone/cB.jpg", "Picture/Stone/aS.jpg"} << true
        << QStringList{"picture/aS.jpg=red", nophoto}
        << QStringList{"Picture/Stone/cS.jpg=blue", "Picture/Stone/cB.jpg=yellow"} << QStringList{"blue", "red"}
        << QStringList{"/Picture/Stone/cS.jpg"} << 1 << 0;
    QTest::newRow("offline") << QStringList{"Picture/Stone/cB.jpg"} << false << QStringList{nophoto}
                             << QStringList{"Picture/Stone/cS.jpg=blue"} << QStringList{"nophoto"} << QStringList{} << 0
                             << 0;
    // A picture the portal does not have: its answer (404) is the whole
    // check, asked again by the download's second try.
    QTest::newRow("failed download") << QStringList{"Picture/Stone/gone.jpg", "Picture/Stone/aS.jpg"} << true
                                     << QStringList{"picture/aS.jpg=red", nophoto} << QStringList{}
                                     << QStringList{"nophoto", "red"}
                                     << QStringList{"/Picture/Stone/gone.jpg", "/Picture/Stone/gone.jpg"} << 1 << 1;
    QTest::newRow("empty reference fetches the no-photo picture")
        << QStringList{""} << true << QStringList{} << QStringList{"Picture/Nophoto.jpg=yellow"}
        << QStringList{"yellow"} << QStringList{"/Picture/Nophoto.jpg"} << 0 << 0;
    QTest::newRow("references leaving the folder refused")
        << QStringList{"Picture/../../secret.jpg", "Picture\\..\\secret.jpg", "/secret.jpg",
                       "http://elsewhere/secret.jpg"}
        << true << QStringList{nophoto} << QStringList{"secret.jpg=red"}
        << QStringList{"nophoto", "nophoto", "nophoto", "nophoto"} << QStringList{} << 0 << 0;
    QTest::newRow("undecodable file, the rest go on")
        << QStringList{"Picture/Stone/bad.jpg", "Picture/Stone/aS.jpg"} << true
        << QStringList{"picture/bad.jpg=garbage", "picture/aS.jpg=red", nophoto} << QStringList{}
        << QStringList{"nophoto", "red"} << QStringList{} << 0 << 0;
    // An answer that is no picture is not cached: the download fails (its
    // second try asks again) and the record gets the no-photo picture.
    QTest::newRow("undecodable download")
        << QStringList{"Picture/Stone/cS.jpg", "Picture/Stone/aS.jpg"} << true
        << QStringList{"picture/aS.jpg=red", nophoto} << QStringList{"Picture/Stone/cS.jpg=garbage"}
        << QStringList{"nophoto", "red"} << QStringList{"/Picture/Stone/cS.jpg", "/Picture/Stone/cS.jpg"} << 1 << 1;
    QTest::newRow("two records, one missing picture")
        << QStringList{"Picture/Stone/cB.jpg", "Picture/Stone/aS.jpg", "Picture/Stone/cB.jpg"} << true
        << QStringList{"picture/aS.jpg=red", nophoto} << QStringList{"Picture/Stone/cS.jpg=blue"}
        << QStringList{"blue", "red", "blue"} << QStringList{"/Picture/Stone/cS.jpg"} << 1 << 0;
    QTest::newRow("no no-photo file: built-in picture")
        << QStringList{"Picture/Stone/gone.jpg"} << false << QStringList{} << QStringList{} << QStringList{"builtin"}
        << QStringList{} << 0 << 0;
    QTest::newRow("local path in the program folder")
        << QStringList{"@picture/own/stone.jpg"} << true << QStringList{"picture/own/stone.jpg=green", nophoto}
        << QStringList{} << QStringList{"green"} << QStringList{} << 0 << 0;
    QTest::newRow("local path leading out")
        << QStringList{"@picture/../outside.jpg"} << true << QStringList{"outside.jpg=green", nophoto} << QStringList{}
        << QStringList{"nophoto"} << QStringList{} << 0 << 0;
}

void TestPicSetThread::fillsPictureColumn()
{
    QFETCH(QStringList, references);
    QFETCH(bool, online);
    QFETCH(QStringList, onDisk);
    QFETCH(QStringList, onPortal);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, fetched);
    QFETCH(int, downloads);
    QFETCH(int, failures);
    placeFiles(m_folder->path(), onDisk);
    placeFiles(m_portal->dataFolder() + QLatin1Char('/'), onPortal);

    QList<QStringList> records;
    for (const QString& reference : references)
        records << QStringList{QStringLiteral("stone"), reference};
    const auto run = start({QStringLiteral("Name"), QStringLiteral("Pic")}, records, QStringLiteral("Pic"), online);
    QVERIFY(run->worker->wait(30000));

    QVERIFY(run->finished->load());
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"))
                .match(run->worker->TaskGuid)
                .hasMatch());
    QCOMPARE(run->copy->fieldDefs().last().name, QStringLiteral("Pic_Pic"));
    QCOMPARE(run->copy->recordCount(), references.size());
    for (int row = 0; row < references.size(); ++row)
        QVERIFY2(run->picture(row, QStringLiteral("Pic_Pic")) == fixture(expected[row]),
                 qPrintable(QStringLiteral("record %1 should show %2").arg(row).arg(expected[row])));
    QCOMPARE(requestedPaths("GET"), fetched);
    QCOMPARE(run->worker->startedDownloads(), downloads);
    QCOMPARE(run->worker->failedDownloads(), failures);
    // Downloads are cached under their own names, failed ones not at all; nothing else appears.
    for (const QString& path : fetched) {
        const QString cached = m_folder->file(QStringLiteral("picture/") + ImageUtil::GetFileName(path));
        QVERIFY2(QFileInfo::exists(cached) == (failures == 0), qPrintable(cached));
    }
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("secret.jpg"))));
    // Nothing was written beside the picture folder.
    QCOMPARE(QDir(m_folder->path()).entryList({QStringLiteral("*.jpg")}, QDir::Files),
             onDisk.contains(QStringLiteral("outside.jpg=green")) ? QStringList{"outside.jpg"} : QStringList{});
}

void TestPicSetThread::countryColumnBesidePictureColumn()
{
    placeFiles(m_folder->path(), {"picture/aS.jpg=red", "country/86.jpg=green", "picture/Nophoto.jpg=nophoto",
                                  "country/Nophoto.jpg=countryNophoto"});
    placeFiles(m_portal->dataFolder() + QLatin1Char('/'), {"Images/Country/7.jpg=blue"});
    // The flag arrives after the other column's download has failed: the
    // failure must not take the flag's place.
    m_portal->server()->setBehaviour(QStringLiteral("Images/Country/"), PortalBehaviour::delayed(300));

    const auto run = start({QStringLiteral("Pic"), QStringLiteral("CountryID")},
                           {{"Picture/Stone/aS.jpg", "86"}, {"Picture/Stone/gone.jpg", "7"}, {"", "abc"}},
                           QStringLiteral("Pic,CountryID"), true);
    QVERIFY(run->worker->wait(30000));

    QCOMPARE(run->copy->fieldCount(), 4);
    QCOMPARE(run->copy->fieldDefs()[2].name, QStringLiteral("Pic_Pic"));
    QCOMPARE(run->copy->fieldDefs()[3].name, QStringLiteral("CountryID_Pic"));
    QCOMPARE(run->picture(0, QStringLiteral("Pic_Pic")), fixture("red"));
    QCOMPARE(run->picture(0, QStringLiteral("CountryID_Pic")), fixture("green"));
    QCOMPARE(run->picture(1, QStringLiteral("Pic_Pic")), fixture("nophoto"));
    QCOMPARE(run->picture(1, QStringLiteral("CountryID_Pic")), fixture("blue"));
    QCOMPARE(run->picture(2, QStringLiteral("Pic_Pic")), fixture("nophoto"));
    QCOMPARE(run->picture(2, QStringLiteral("CountryID_Pic")), fixture("countryNophoto"));
    QCOMPARE(run->worker->failedDownloads(), 1);
    QStringList requested = requestedPaths("GET");
    requested.sort();
    QCOMPARE(requested, (QStringList{"/Images/Country/7.jpg", "/Picture/Stone/gone.jpg", "/Picture/Stone/gone.jpg"}));
    QVERIFY(QFileInfo::exists(m_folder->file(QStringLiteral("country/7.jpg"))));
}

void TestPicSetThread::moreMissingPicturesThanPoolSlots()
{
    const int count = TPicSetThread::PoolSize + 5;
    QList<QStringList> records;
    QStringList onPortal;
    for (int i = 0; i < count; ++i) {
        records << QStringList{QStringLiteral("Picture/Many/m%1.jpg").arg(i)};
        const QByteArray bytes = Fixtures::jpeg(QColor::fromHsv(i * 3, 200, 200));
        QVERIFY(m_portal->publish(QStringLiteral("Picture/Many/m%1.jpg").arg(i), bytes));
    }
    const auto run = start({QStringLiteral("Pic")}, records, QStringLiteral("Pic"), true);
    QVERIFY(run->worker->wait(120000));

    QCOMPARE(run->worker->startedDownloads(), count);
    QCOMPARE(run->worker->failedDownloads(), 0);
    for (int i = 0; i < count; ++i)
        QCOMPARE(run->picture(i, QStringLiteral("Pic_Pic")), Fixtures::jpeg(QColor::fromHsv(i * 3, 200, 200)));
}

void TestPicSetThread::stopDuringWaitingEndsRunAtOnce()
{
    placeFiles(m_folder->path(), {"picture/aS.jpg=red", "picture/Nophoto.jpg=nophoto"});
    placeFiles(m_portal->dataFolder() + QLatin1Char('/'), {"Picture/Stone/x.jpg=blue", "Picture/Stone/y.jpg=blue"});
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());

    Fixtures::ImbrelMessages messages;
    const auto run =
        start({QStringLiteral("Pic")}, {{"Picture/Stone/x.jpg"}, {"Picture/Stone/y.jpg"}, {"Picture/Stone/aS.jpg"}},
              QStringLiteral("Pic"), true);
    QTRY_COMPARE(m_portal->server()->requests().size(), 2); // both address checks are hanging
    QTRY_COMPARE(messages.count(QStringLiteral("Note: Begin Waiting Download..")), 1);
    QCOMPARE(Imbrel::liveThreadCount(), 3);
    run->worker->requestStop();
    // Far below the transfer time-out: the transfers in flight were cancelled.
    QVERIFY(run->worker->wait(10000));

    QVERIFY(run->finished->load());
    QCOMPARE(Imbrel::liveThreadCount(), 1); // the downloads are released; the worker object is ours
    QCOMPARE(messages.count(QStringLiteral("Note: End Waiting Download..")), 0);
    QCOMPARE(messages.count(QStringLiteral("Exit Imbrel.dll::TPicSetThread.Execute")), 0);
    for (int row = 0; row < 3; ++row) // the final pass did not run
        QVERIFY(run->picture(row, QStringLiteral("Pic_Pic")).isEmpty());
    QVERIFY(!QFileInfo::exists(m_folder->file(QStringLiteral("picture/x.jpg"))));
}

QTEST_MAIN(TestPicSetThread)
#include "TestPicSetThread.moc"
