/*
 * Tests PicCdsSet, which reads picture references from a dataset column, adds a "Pic_Pic" column
 * and fills it with picture bytes in deliveries that each raise dataReset, then sets the caller's
 * flag once the set is complete. Each test gets a fresh temporary program folder holding red.jpg
 * and Nophoto.jpg and a local portal serving blue.jpg. Portal behaviours (delays, hang-ups) and
 * the TPicSetType timing setters decide when pictures arrive. Results are read through dataReset
 * spies, the completion flag, the state of Imbrel::currentPicSet and the progress bar. Cleanup
 * ends any running set and waits for every worker thread to finish before the portal and folder go
 * away.
 */
#include "FileBytes.h"
#include "ImbrelFixtures.h"
#include "LocalPortal.h"
#include "TempProgramFolder.h"

#include "imbrel/Imbrel.h"
#include "imbrel/Mothe.h"
#include "imbrel/TPicSetType.h"
#include "platform/ClientDataSet.h"
#include "portal/PortalServer.h"

#include <QApplication>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

// The exports as a window uses them: one set at a time, deliveries into the
// caller's dataset on the main thread, the completion flag and the progress bar.
class TestPicCdsSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init before and cleanup after every test function and every data row, so each
    // case starts with no set running and freshly written files.
    void init();
    void cleanup();

    void closedOrEmptyDataSetDoesNothing_data();
    void closedOrEmptyDataSetDoesNothing();
    void picturesOnDiskCompleteAtFirstDelivery();
    void downloadedPicturesDelivered();
    void picturesDeliveredAsTheyArrive();
    void lastDeliveryDoesNotWaitForTheGap();
    void progressBarAtTheEnd_data();
    void progressBarAtTheEnd();
    void progressBarNeverComesBackFull();
    void ticksSurviveDeliveries();
    void stopAllJoinsWorkersWhilePortalHangs();
    void secondSetEndsFirst();
    void checkThreadFreedDuringLoadingStopsDeliveries();
    void checkThreadFreedAfterCompletionChangesNothing();

private:
    // Builds an open dataset with a Name column ("stone 1", "stone 2", …) and a Pic column holding
    // one reference per record, then merges the change log. An empty list gives an open dataset
    // with no records.
    std::unique_ptr<ClientDataSet> page(const QStringList& references) const;
    // Returns an empty array while the "Pic_Pic" column does not exist yet, so tests can poll it
    // before the first delivery.
    static QByteArray pictureAt(ClientDataSet& ds, int row);

    // Rebuilt in init and reset in cleanup; the portal is constructed over the folder, so it is
    // reset first.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<LocalPortal> m_portal;
    // Three JPEGs of different colours, so a comparison shows which file ended up in a row.
    // m_nophoto is what the tests expect for an empty reference or one the portal does not have.
    const QByteArray m_red = Fixtures::jpeg(Qt::red);
    const QByteArray m_blue = Fixtures::jpeg(Qt::blue);
    const QByteArray m_nophoto = Fixtures::jpeg(Qt::gray);
};

void TestPicCdsSet::init()
{
    m_folder = std::make_unique<TempProgramFolder>();
    // Files under picture/ are found on disk. red.jpg needs no download, which is why the on-disk
    // test expects the portal to see no requests.
    QVERIFY(m_folder->write(QStringLiteral("picture/Nophoto.jpg"), m_nophoto));
    QVERIFY(m_folder->write(QStringLiteral("picture/red.jpg"), m_red));
    m_portal = std::make_unique<LocalPortal>(*m_folder);
    QVERIFY(m_portal->started());
    // blue.jpg exists only on the portal, so any row that references it needs a download.
    QVERIFY(m_portal->publish(QStringLiteral("Picture/Stone/blue.jpg"), m_blue));
}

void TestPicCdsSet::cleanup()
{
    // End whatever set is left and wait until its threads are gone.
    CheckThreadFreed();
    // The 15 s bound covers workers still waiting on delayed or hung transfers.
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 15000);
    m_portal.reset();
    m_folder.reset();
}

std::unique_ptr<ClientDataSet> TestPicCdsSet::page(const QStringList& references) const
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("Name"), FieldType::String, 40);
    ds->addField(QStringLiteral("Pic"), FieldType::String, 80);
    ds->createDataSet();
    int n = 0;
    for (const QString& reference : references) {
        ds->append();
        ds->setValue(0, QStringLiteral("stone %1").arg(++n));
        ds->setValue(1, reference);
        ds->post();
    }
    // Merging leaves the appended records as the dataset's base data before PicCdsSet sees them.
    ds->mergeChangeLog();
    return ds;
}

QByteArray TestPicCdsSet::pictureAt(ClientDataSet& ds, int row)
{
    // fieldIndex gives -1 until the first delivery has added the column.
    const int column = ds.fieldIndex(QStringLiteral("Pic_Pic"));
    return column < 0 ? QByteArray() : ds.valueAt(row, column).toByteArray();
}

void TestPicCdsSet::closedOrEmptyDataSetDoesNothing_data()
{
    // Three inputs PicCdsSet must ignore: a null pointer, a closed dataset that has a record, and
    // an open dataset with no records.
    QTest::addColumn<QString>("kind");
    QTest::newRow("no dataset") << "null";
    QTest::newRow("closed") << "closed";
    QTest::newRow("open, no records") << "empty";
}

void TestPicCdsSet::closedOrEmptyDataSetDoesNothing()
{
    QFETCH(QString, kind);
    // A running set stays the current one: the call must not end it.
    auto running = page({QStringLiteral("Picture/Stone/red.jpg")});
    // Starting a real set first lets the test check that the rejected call leaves
    // Imbrel::currentPicSet unchanged.
    PicCdsSet(running.get(), QStringLiteral("Pic"), nullptr, true, nullptr);
    TPicSetType* current = Imbrel::currentPicSet();
    QVERIFY(current);

    auto ds = page({});
    // For "closed" the empty dataset is replaced by a one-record dataset that is then closed, so
    // the call is refused because the dataset is closed, not because it is empty. For "null" the
    // empty ds is kept only for the checks below.
    if (kind == QLatin1String("closed")) {
        ds = page({QStringLiteral("Picture/Stone/red.jpg")});
        ds->close();
    }
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    bool flag = false;
    QProgressBar bar;
    bar.setMaximum(7);
    PicCdsSet(kind == QLatin1String("null") ? nullptr : ds.get(), QStringLiteral("Pic"), &bar, true, &flag);

    QCOMPARE(Imbrel::currentPicSet(), current);
    // Waiting past a delivery period would expose a late delivery; afterwards the dataset must
    // still have no flag, no reset, no Pic_Pic column, and a bar maximum of 7.
    QTest::qWait(1500); // past a delivery period
    QVERIFY(!flag);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(ds->fieldIndex(QStringLiteral("Pic_Pic")), -1);
    QCOMPARE(bar.maximum(), 7);
}

void TestPicCdsSet::picturesOnDiskCompleteAtFirstDelivery()
{
    // The empty middle reference must come back as the Nophoto picture, and the same reference
    // used twice fills both rows.
    auto ds = page({QStringLiteral("Picture/Stone/red.jpg"), QString(), QStringLiteral("Picture/Stone/red.jpg")});
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    // The call returns before anything is delivered: the flag is still false and the set is
    // already delivering.
    QVERIFY(!flag);
    QVERIFY(Imbrel::currentPicSet()->isDelivering());

    QTRY_VERIFY(flag);
    QCOMPARE(resets.count(), 1); // one delivery carried everything
    // Name, Pic and the added Pic_Pic.
    QCOMPARE(ds->fieldCount(), 3);
    QCOMPARE(pictureAt(*ds, 0), m_red);
    QCOMPARE(pictureAt(*ds, 1), m_nophoto);
    QCOMPARE(pictureAt(*ds, 2), m_red);
    QCOMPARE(ds->textAt(1, 0), QStringLiteral("stone 2"));
    QCOMPARE(ds->recNo(), 1);
    QVERIFY(!Imbrel::currentPicSet()->isDelivering());
    // Waiting past another period with no further reset shows the delivery timer stopped after
    // completion.
    QTest::qWait(1200);
    QCOMPARE(resets.count(), 1); // the timer stopped
    QVERIFY(m_portal->server()->requests().isEmpty());
}

void TestPicCdsSet::downloadedPicturesDelivered()
{
    // Every request under Picture/ is answered 300 ms late, so the pictures arrive after the call
    // has returned. missing.jpg was never published and must come back as Nophoto.
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(300));
    auto ds = page({QStringLiteral("Picture/Stone/blue.jpg"), QStringLiteral("Picture/Stone/red.jpg"),
                    QStringLiteral("Picture/Stone/missing.jpg")});
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    QTRY_VERIFY_WITH_TIMEOUT(flag, 15000);
    QCOMPARE(pictureAt(*ds, 0), m_blue);
    QCOMPARE(pictureAt(*ds, 1), m_red);
    QCOMPARE(pictureAt(*ds, 2), m_nophoto);
    // The download is also stored on disk under picture/ with the same file name.
    QCOMPARE(FileBytes::read(m_folder->file(QStringLiteral("picture/blue.jpg"))), m_blue);
}

void TestPicCdsSet::picturesDeliveredAsTheyArrive()
{
    // With the fallback tick out of reach, nine pictures that arrive together
    // are shown (in coalesced deliveries) while the tenth is still on its way.
    TPicSetType::setTickIntervalMs(3600000);
    // The guard puts the interval back to 0 even when a check fails, so later tests are not held
    // by the hour-long tick.
    auto restoreTick = qScopeGuard([] { TPicSetType::setTickIntervalMs(0); });
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(300));
    // The test relies on this narrower path overriding the Picture/ prefix, so blue9 arrives about
    // 6 s late while the other nine arrive after 300 ms.
    m_portal->server()->setBehaviour(QStringLiteral("Picture/Stone/blue9.jpg"), PortalBehaviour::delayed(6000));
    QStringList references;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("Picture/Stone/blue%1.jpg").arg(i);
        QVERIFY(m_portal->publish(name, m_blue));
        references << name;
    }
    auto ds = page(references);
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    // The nine arrive in any order, each shown once it is served.
    auto nineShown = [&] {
        for (int row = 0; row < 9; ++row) {
            if (pictureAt(*ds, row) != m_blue)
                return false;
        }
        return true;
    };
    // The 4 s bound is shorter than blue9's 6 s delay, so passing proves the nine were shown
    // before the set ended.
    QTRY_VERIFY_WITH_TIMEOUT(nineShown(), 4000);
    QVERIFY(!flag);
    QVERIFY(pictureAt(*ds, 9).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(flag, 15000); // the worker's end delivers the last one
    QCOMPARE(pictureAt(*ds, 9), m_blue);
    // Fewer than ten resets for ten pictures shows that arrivals close together share one
    // delivery.
    QVERIFY2(resets.count() < 10, qPrintable(QString::number(resets.count())));
}

void TestPicCdsSet::lastDeliveryDoesNotWaitForTheGap()
{
    // Tick and gap out of reach: the first picture is delivered at once (no
    // delivery yet), the second would wait out the gap, but the worker's end
    // delivers it and completes the set.
    TPicSetType::setTickIntervalMs(3600000);
    // With the gap at an hour, any delivery after the first would be held back.
    TPicSetType::setDeliveryGapMs(3600000);
    auto restore = qScopeGuard([] {
        TPicSetType::setTickIntervalMs(0);
        TPicSetType::setDeliveryGapMs(0);
    });
    QVERIFY(m_portal->publish(QStringLiteral("Picture/Stone/late.jpg"), m_blue));
    m_portal->server()->setBehaviour(QStringLiteral("Picture/Stone/late.jpg"), PortalBehaviour::delayed(1000));
    auto ds = page({QStringLiteral("Picture/Stone/blue.jpg"), QStringLiteral("Picture/Stone/late.jpg")});
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    QTRY_COMPARE_WITH_TIMEOUT(pictureAt(*ds, 0), m_blue, 5000);
    // late.jpg arrives after 1 s, but the hour-long gap keeps it out of the dataset until the
    // worker ends.
    QVERIFY(pictureAt(*ds, 1).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(flag, 15000);
    QCOMPARE(pictureAt(*ds, 1), m_blue);
}

void TestPicCdsSet::progressBarAtTheEnd_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("value");
    QTest::addColumn<bool>("visible");
    // Every record is stored once before the first delivery: the count of
    // changes equals the record count. A complete set leaves the bar hidden
    // and emptied, so that it never comes back full.
    QTest::newRow("3 records") << 3 << 0 << false;
    QTest::newRow("17 records") << 17 << 0 << false;
    QTest::newRow("18 records") << 18 << 0 << false;
}

void TestPicCdsSet::progressBarAtTheEnd()
{
    QFETCH(int, records);
    QFETCH(int, value);
    QFETCH(bool, visible);
    QWidget window;
    auto* bar = new QProgressBar(&window);
    window.show();
    bar->hide();
    // The records all share the same on-disk reference, so the set completes at its first
    // delivery.
    auto ds = page(QStringList(records, QStringLiteral("Picture/Stone/red.jpg")));
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), bar, true, &flag);
    // PicCdsSet shows the bar at once with maximum 0; a QProgressBar whose minimum and maximum are
    // both 0 shows a busy indicator.
    QVERIFY(bar->isVisible()); // shown while loading
    QCOMPARE(bar->maximum(), 0);
    QTRY_VERIFY(flag);
    // One change per record: changeTotal equals the record count.
    QCOMPARE(Imbrel::currentPicSet()->changeTotal(), records);
    QCOMPARE(bar->maximum(), records);
    QCOMPARE(bar->value(), value);
    QCOMPARE(bar->isVisible(), visible);
}

void TestPicCdsSet::progressBarNeverComesBackFull()
{
    // Two pictures on disk, one arriving late: the count of changes reaches
    // the record count at the first delivery, while a picture is still away.
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(2500));
    QWidget window;
    auto* bar = new QProgressBar(&window);
    window.show();
    auto ds = page({QStringLiteral("Picture/Stone/red.jpg"), QStringLiteral("Picture/Stone/red.jpg"),
                    QStringLiteral("Picture/Stone/blue.jpg")});
    struct Seen
    {
        bool visible;
        int value;
        int maximum;
    };
    QList<Seen> seen;
    connect(ds.get(), &ClientDataSet::dataReset, this, [&] {
        // Looked at once the delivery has dealt with the bar.
        QTimer::singleShot(0, this, [&] { seen << Seen{bar->isVisible(), bar->value(), bar->maximum()}; });
    });
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), bar, true, &flag);
    QTRY_VERIFY_WITH_TIMEOUT(flag, 15000);
    QTRY_VERIFY(!seen.isEmpty() && seen.size() >= 2);
    QCOMPARE(pictureAt(*ds, 2), m_blue);
    bool hidden = false;
    // Once a sample is hidden, no later sample may be visible, and no visible sample may show a
    // value at or above a positive maximum.
    for (const Seen& s : seen) {
        hidden = hidden || !s.visible;
        QVERIFY2(!(hidden && s.visible), "the bar came back after it was hidden");
        QVERIFY2(!(s.visible && s.maximum > 0 && s.value >= s.maximum), "the bar showed 100 %");
    }
    QVERIFY(!bar->isVisible());
}

void TestPicCdsSet::ticksSurviveDeliveries()
{
    // A card ticked while its page's pictures still arrive keeps its tick.
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::delayed(2500));
    // A dataset with an integer Selected column, to check that deliveries keep edits made between
    // them.
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("Name"), FieldType::String, 40);
    ds->addField(QStringLiteral("Pic"), FieldType::String, 80);
    ds->addField(QStringLiteral("Selected"), FieldType::Integer);
    ds->createDataSet();
    for (const QString& reference :
         {QStringLiteral("Picture/Stone/red.jpg"), QStringLiteral("Picture/Stone/blue.jpg")}) {
        ds->append();
        ds->setValue(0, reference);
        ds->setValue(1, reference);
        ds->setValue(2, 0);
        ds->post();
    }
    ds->mergeChangeLog();
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    // The first delivery brings red from disk while blue is still held back by the 2.5 s delay.
    QTRY_VERIFY(resets.count() >= 1);
    QVERIFY(!flag); // the blue picture is still on its way
    const int selected = ds->fieldIndex(QStringLiteral("Selected"));
    // The tick goes into row 1 between deliveries; the later delivery must not bring back the 0
    // that the row held when loading began.
    ds->setValueAt(1, selected, 1);
    QTRY_VERIFY_WITH_TIMEOUT(flag, 15000);
    QVERIFY(resets.count() >= 2); // a delivery came after the tick
    QCOMPARE(ds->valueAt(1, selected).toInt(), 1);
    QCOMPARE(ds->valueAt(0, selected).toInt(), 0);
    QCOMPARE(pictureAt(*ds, 1), m_blue);
}

void TestPicCdsSet::stopAllJoinsWorkersWhilePortalHangs()
{
    // hangUp: requests reach the server but are never answered.
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    auto ds = page({QStringLiteral("Picture/Stone/blue.jpg"), QStringLiteral("Picture/Stone/other.jpg")});
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    QTRY_COMPARE(m_portal->server()->requests().size(), 2); // both downloads hang
    QVERIFY(Imbrel::liveThreadCount() >= 1);
    // The end of the program: within its bound although the portal never answers.
    QVERIFY(Imbrel::stopAll(2000));
    QCOMPARE(Imbrel::liveThreadCount(), 0);
    QVERIFY(!Imbrel::currentPicSet());
    QVERIFY(!flag);
}

void TestPicCdsSet::secondSetEndsFirst()
{
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    auto fairs = page({QStringLiteral("Picture/Stone/blue.jpg")});
    bool fairsFlag = false;
    PicCdsSet(fairs.get(), QStringLiteral("Pic"), nullptr, true, &fairsFlag);
    QTRY_COMPARE(m_portal->server()->requests().size(), 1);         // its download hangs
    // The first delivery adds the column even though the only download hangs. The spy is created
    // afterwards, so it counts only later resets.
    QTRY_VERIFY(fairs->fieldIndex(QStringLiteral("Pic_Pic")) >= 0); // first delivery made
    QSignalSpy fairsResets(fairs.get(), &ClientDataSet::dataReset);

    auto stones = page({QStringLiteral("Picture/Stone/red.jpg")});
    bool stonesFlag = false;
    // Starting a second set ends the first: stones completes, while fairs gets no further reset,
    // its flag stays false, and its worker ends within 10 s.
    PicCdsSet(stones.get(), QStringLiteral("Pic"), nullptr, true, &stonesFlag);
    QTRY_VERIFY(stonesFlag);
    QCOMPARE(pictureAt(*stones, 0), m_red);

    // The first set's worker stopped although its transfer never answers.
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 10000);
    QTest::qWait(1200);
    QCOMPARE(fairsResets.count(), 0);
    QVERIFY(!fairsFlag);
    QVERIFY(pictureAt(*fairs, 0).isEmpty());
}

void TestPicCdsSet::checkThreadFreedDuringLoadingStopsDeliveries()
{
    m_portal->server()->setBehaviour(QStringLiteral("Picture/"), PortalBehaviour::hangUp());
    auto ds = page({QStringLiteral("Picture/Stone/blue.jpg"), QStringLiteral("Picture/Stone/red.jpg")});
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    QTRY_VERIFY(resets.count() >= 1);
    const QByteArray delivered = pictureAt(*ds, 1);
    QVERIFY(delivered.isEmpty()); // nothing final yet: the worker is waiting

    // CheckThreadFreed detaches the running set, but it stays current. Its worker then ends, and
    // no later delivery reaches the dataset.
    CheckThreadFreed();
    QVERIFY(Imbrel::currentPicSet()->isDetached());
    const int before = int(resets.count());
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 10000);
    QVERIFY(Imbrel::currentPicSet()->workerEnded());
    QTest::qWait(1200);
    QCOMPARE(resets.count(), before);
    QVERIFY(!flag);
    QVERIFY(pictureAt(*ds, 1).isEmpty());
}

void TestPicCdsSet::checkThreadFreedAfterCompletionChangesNothing()
{
    auto ds = page({QStringLiteral("Picture/Stone/red.jpg")});
    bool flag = false;
    PicCdsSet(ds.get(), QStringLiteral("Pic"), nullptr, true, &flag);
    QTRY_VERIFY(flag);
    QTRY_VERIFY(Imbrel::currentPicSet()->workerEnded());
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    // After completion and the end of the worker, CheckThreadFreed does not detach the set, and
    // the flag, the picture and the reset count stay as they were.
    CheckThreadFreed();
    QVERIFY(!Imbrel::currentPicSet()->isDetached());
    QVERIFY(flag);
    QCOMPARE(pictureAt(*ds, 0), m_red);
    QCOMPARE(resets.count(), 0);
}

// QTEST_MAIN creates the application object the progress bar tests need, and the .moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestPicCdsSet)
#include "TestPicCdsSet.moc"
