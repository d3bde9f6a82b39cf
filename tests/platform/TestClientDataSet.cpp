/*
 * Exercises ClientDataSet, an in-memory table with a cursor, edit states and a change log, and
 * DataSetModel, the item model that shows it. makeStones builds a table of numbered stones with
 * its log merged, which most tests start from. ids reads the MaterialID column in visible order,
 * so filter and delete results compare as plain lists. Each test calls the dataset in the order an
 * application would (addField, createDataSet, append or edit, setValue, post) and then checks the
 * cursor, state, change count and packet. The data-driven tests pair a _data table with a slot
 * that fetches each row and checks it.
 */
#include "platform/ClientDataSet.h"
#include "platform/DataSetModel.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// A small stone table: MaterialID, MaterialName, Density (float), Selected (integer).
std::unique_ptr<ClientDataSet> makeStones(int count)
{
    // Every field is added before createDataSet; structureAndState shows that addField throws once
    // the dataset is active.
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("MaterialID"), FieldType::String, 38);
    ds->addField(QStringLiteral("MaterialName"), FieldType::String, 60);
    ds->addField(QStringLiteral("Density"), FieldType::Float);
    ds->addField(QStringLiteral("Selected"), FieldType::Integer);
    ds->createDataSet();
    // Selected is never set here, so it stays null in every row until a test writes it; filter and
    // filterAppliesToEditsAndAppends depend on that.
    for (int i = 1; i <= count; ++i) {
        ds->append();
        ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("M%1").arg(i));
        ds->setValue(QStringLiteral("MaterialName"), QStringLiteral("Stone %1").arg(i));
        // Density differs per row, for example i = 3 gives 2.5 + 0.03 = 2.53.
        ds->setValue(QStringLiteral("Density"), 2.5 + i / 100.0);
        ds->post();
    }
    // Merging empties the change log, so each test starts at changeCount 0 and counts only its own
    // changes.
    ds->mergeChangeLog();
    return ds;
}

// textAt takes row indexes from 0 over the visible records only, so under a filter the list holds
// just the matching rows.
QStringList ids(ClientDataSet& ds)
{
    QStringList out;
    for (int row = 0; row < ds.recordCount(); ++row)
        out << ds.textAt(row, ds.fieldIndex(QStringLiteral("MaterialID")));
    return out;
}
} // namespace

class TestClientDataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void structureAndState();
    void navigation();
    void appendEditPostCancel();
    void postingOnMove();
    void deleteKeepsCursorAndLogsChange();
    void changeLogAndMerge();
    void cancelUpdatesRestoresMergedState();
    void packetCopiesEverything();
    void valueConversion_data();
    void valueConversion();
    void filter_data();
    void filter();
    void badFilterIsRejected_data();
    void badFilterIsRejected();
    void filterAppliesToEditsAndAppends();
    void controlsDisabledSuppressSignals();
    void modelFollowsDataSet();
    void errors();
};

// Follows the life cycle from Inactive through createDataSet to close, and shows that field names
// must be unique regardless of letter case.
void TestClientDataSet::structureAndState()
{
    ClientDataSet ds;
    QCOMPARE(ds.state(), ClientDataSet::State::Inactive);
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.open()); // nothing to open
    ds.addField(QStringLiteral("Name"), FieldType::String);
    // NAME clashes with Name because duplicate detection ignores case, as fieldIndex does; only
    // fieldIndexExact matches case.
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.addField(QStringLiteral("NAME"), FieldType::String));
    ds.addField(QStringLiteral("Pic_Pic"), FieldType::Graphic);
    QCOMPARE(ds.fieldIndex(QStringLiteral("name")), 0);
    QCOMPARE(ds.fieldIndexExact(QStringLiteral("name")), -1);
    QCOMPARE(ds.fieldIndexExact(QStringLiteral("Name")), 0);
    ds.createDataSet();
    QVERIFY(ds.isActive());
    QVERIFY(ds.isEmpty());
    // An empty active dataset reports recNo 0 and is at bof and eof at the same time.
    QCOMPARE(ds.recNo(), 0);
    QVERIFY(ds.eof() && ds.bof());
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds.addField(QStringLiteral("Late"), FieldType::String));
    // close empties the records; clearFields then removes the field definitions.
    ds.close();
    QCOMPARE(ds.recordCount(), 0);
    ds.clearFields();
    QCOMPARE(ds.fieldCount(), 0);
}

// recNo counts from 1, and setRecNo clamps values out of range to the first or last record: 99
// gives 5 and -4 gives 1.
void TestClientDataSet::navigation()
{
    auto ds = makeStones(5);
    QCOMPARE(ds->recNo(), 5); // the last post leaves the cursor on the appended record
    ds->first();
    QCOMPARE(ds->recNo(), 1);
    QVERIFY(ds->bof());
    QVERIFY(!ds->eof());
    int visited = 0;
    // next on the last record sets eof without moving, so the loop visits all five and recNo stays
    // at 5.
    while (!ds->eof()) {
        ++visited;
        ds->next();
    }
    QCOMPARE(visited, 5);
    QCOMPARE(ds->recNo(), 5);
    ds->prior();
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("M4"));
    ds->setRecNo(3);
    QCOMPARE(ds->text(QStringLiteral("materialid")), QStringLiteral("M3"));
    ds->setRecNo(99);
    QCOMPARE(ds->recNo(), 5);
    ds->setRecNo(-4);
    QCOMPARE(ds->recNo(), 1);
    // last sets eof at once, while first leaves eof false and sets bof.
    ds->last();
    QVERIFY(ds->eof());
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("M5"));
}

// A record in Insert state sits outside recordCount until posted, and cancel discards it without
// logging. edit works on a buffer that post writes back, and post logs a change only when a value
// differs from the stored one.
void TestClientDataSet::appendEditPostCancel()
{
    auto ds = makeStones(2);
    ds->append();
    QCOMPARE(ds->state(), ClientDataSet::State::Insert);
    QCOMPARE(ds->recordCount(), 2); // not counted until posted
    ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("M3"));
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("M3"));
    ds->cancel();
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(ds->changeCount(), 0);

    ds->first();
    ds->edit();
    ds->setValue(QStringLiteral("MaterialName"), QStringLiteral("Nero Marquina"));
    QCOMPARE(ds->textAt(0, 1), QStringLiteral("Stone 1")); // the stored record is untouched before post
    ds->post();
    QCOMPARE(ds->textAt(0, 1), QStringLiteral("Nero Marquina"));
    QCOMPARE(ds->changeCount(), 1);

    // An edit that changes nothing logs nothing.
    ds->setRecNo(2);
    ds->edit();
    ds->setValue(QStringLiteral("MaterialName"), QStringLiteral("Stone 2"));
    ds->post();
    QCOMPARE(ds->changeCount(), 1);
}

// Moving the cursor or taking the data posts a pending edit or insert, so callers need not call
// post first.
void TestClientDataSet::postingOnMove()
{
    auto ds = makeStones(3);
    ds->first();
    ds->edit();
    ds->setValue(QStringLiteral("Selected"), 1);
    ds->next(); // posts the edit
    QCOMPARE(ds->state(), ClientDataSet::State::Browse);
    // valueAt(0, 3) is the Selected column of row 0, the fourth field of makeStones.
    QCOMPARE(ds->valueAt(0, 3).toInt(), 1);

    ds->append();
    ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("M4"));
    const DataPacket packet = ds->data(); // taking the data posts the new record
    QCOMPARE(packet.records.size(), 4);
    QCOMPARE(ds->recordCount(), 4);
}

// deleteRecord emits afterDelete once, keeps the removed row's values in packet().deleted, and
// moves the cursor to the next record, or to the new last one when the last was deleted.
void TestClientDataSet::deleteKeepsCursorAndLogsChange()
{
    auto ds = makeStones(4);
    QSignalSpy afterDelete(ds.get(), &ClientDataSet::afterDelete);
    ds->setRecNo(2);
    ds->deleteRecord();
    QCOMPARE(afterDelete.count(), 1);
    QCOMPARE(ids(*ds), (QStringList{"M1", "M3", "M4"}));
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("M3")); // the next record becomes current
    ds->last();
    ds->deleteRecord();
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("M3")); // after the last, the new last
    QCOMPARE(ds->changeCount(), 2);
    QCOMPARE(ds->packet().deleted.size(), 2);
    // value(0) of the first deleted entry is its MaterialID, the M2 removed first.
    QCOMPARE(ds->packet().deleted[0].value(0).toString(), QStringLiteral("M2"));

    ClientDataSet empty;
    empty.addField(QStringLiteral("A"), FieldType::String);
    empty.createDataSet();
    // Deleting with no current record throws.
    QVERIFY_THROWS_EXCEPTION(DataSetError, empty.deleteRecord());
}

// An append, an edit and a delete give three log entries. Deleting the unmerged append removes its
// entry, so three becomes two. A merge then clears the log and the deleted list.
void TestClientDataSet::changeLogAndMerge()
{
    auto ds = makeStones(3);
    ds->append();
    ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("NEW"));
    ds->post();
    ds->first();
    ds->edit();
    ds->setValue(QStringLiteral("MaterialName"), QStringLiteral("changed"));
    ds->post();
    ds->setRecNo(2);
    ds->deleteRecord();
    QCOMPARE(ds->changeCount(), 3);

    // Deleting a record appended since the last merge leaves no trace in the log.
    ds->last();
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("NEW"));
    ds->deleteRecord();
    QCOMPARE(ds->changeCount(), 2);

    // A modified record that is deleted logs its original values.
    ds->first();
    ds->deleteRecord();
    // value(1) is MaterialName: the deleted entry keeps Stone 1, not the posted value changed.
    QCOMPARE(ds->packet().deleted.last().value(1).toString(), QStringLiteral("Stone 1"));

    ds->mergeChangeLog();
    QCOMPARE(ds->changeCount(), 0);
    QVERIFY(ds->packet().deleted.isEmpty());
    // M1, M2 and NEW are gone, so only M3 remains.
    QCOMPARE(ids(*ds), QStringList{"M3"});
}

// cancelUpdates undoes every change since the last merge: the edit of M1, the delete of M3 and the
// append of NEW. The order of the restored records is not checked, so the ids are sorted before
// comparing.
void TestClientDataSet::cancelUpdatesRestoresMergedState()
{
    auto ds = makeStones(3);
    ds->first();
    ds->edit();
    ds->setValue(QStringLiteral("MaterialName"), QStringLiteral("changed"));
    ds->post();
    ds->last();
    ds->deleteRecord();
    ds->append();
    ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("NEW"));
    ds->post();
    ds->cancelUpdates();
    QCOMPARE(ds->changeCount(), 0);
    QStringList restored = ids(*ds);
    restored.sort();
    QCOMPARE(restored, (QStringList{"M1", "M2", "M3"}));
    ds->first();
    QCOMPARE(ds->text(QStringLiteral("MaterialName")), QStringLiteral("Stone 1"));
}

// data() returns a packet with field definitions, records and the pending log; setData loads it
// into another dataset and puts the cursor on record 1.
void TestClientDataSet::packetCopiesEverything()
{
    auto source = makeStones(3);
    source->setRecNo(2);
    source->deleteRecord();
    ClientDataSet copy;
    copy.setData(source->data());
    QCOMPARE(copy.fieldDefs(), source->fieldDefs());
    QCOMPARE(ids(copy), ids(*source));
    QCOMPARE(copy.changeCount(), 1); // pending changes travel with the packet
    QCOMPARE(copy.recNo(), 1);

    // The copy is a snapshot: later changes to the source are not seen.
    source->first();
    source->edit();
    source->setValue(QStringLiteral("MaterialName"), QStringLiteral("later"));
    source->post();
    copy.first();
    QCOMPARE(copy.text(QStringLiteral("MaterialName")), QStringLiteral("Stone 1"));

    ClientDataSet none;
    // Loading a default-constructed packet into a dataset with no fields throws.
    QVERIFY_THROWS_EXCEPTION(DataSetError, none.setData(DataPacket{}));
}

// Each row gives a field type, the value to set, the value expected back from value() and from
// text(), and whether setValue must throw instead.
void TestClientDataSet::valueConversion_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("raises");

    // Integer text is stored as a qlonglong 42.
    QTest::newRow("integer from text") << int(FieldType::Integer) << QVariant("42") << QVariant(qlonglong(42)) << "42"
                                       << false;
    // Text that is only blanks becomes null and shows as empty text; it does not raise.
    QTest::newRow("integer from blank text is null")
        << int(FieldType::Integer) << QVariant("  ") << QVariant() << "" << false;
    QTest::newRow("integer from letters") << int(FieldType::Integer) << QVariant("abc") << QVariant() << "" << true;
    QTest::newRow("float from text") << int(FieldType::Float) << QVariant("2.65") << QVariant(2.65) << "2.65" << false;
    // A boolean shows as True in text.
    QTest::newRow("boolean from 1") << int(FieldType::Boolean) << QVariant("1") << QVariant(true) << "True" << false;
    QTest::newRow("boolean from maybe") << int(FieldType::Boolean) << QVariant("maybe") << QVariant() << "" << true;
    // A date alone is stored at midnight and its text shows only the date; with a time given, the
    // text includes the time.
    QTest::newRow("date only") << int(FieldType::DateTime) << QVariant("2012-03-05")
                               << QVariant(QDateTime(QDate(2012, 3, 5), QTime(0, 0))) << "2012-03-05" << false;
    QTest::newRow("date and time") << int(FieldType::DateTime) << QVariant("2012-03-05 09:30:00")
                                   << QVariant(QDateTime(QDate(2012, 3, 5), QTime(9, 30))) << "2012-03-05 09:30:00"
                                   << false;
    QTest::newRow("date garbage") << int(FieldType::DateTime) << QVariant("not a date") << QVariant() << "" << true;
    QTest::newRow("null stays null") << int(FieldType::String) << QVariant() << QVariant() << "" << false;
    QTest::newRow("string keeps text") << int(FieldType::String) << QVariant("Giallo Veneziano")
                                       << QVariant("Giallo Veneziano") << "Giallo Veneziano" << false;
}

// setValue converts on assignment, so bad input throws there before any post. Otherwise the value
// is posted and read back both as stored and as text.
void TestClientDataSet::valueConversion()
{
    QFETCH(int, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    QFETCH(bool, raises);

    ClientDataSet ds;
    ds.addField(QStringLiteral("F"), FieldType(type));
    ds.createDataSet();
    ds.append();
    if (raises) {
        QVERIFY_THROWS_EXCEPTION(DataSetError, ds.setValue(QStringLiteral("F"), input));
        return;
    }
    ds.setValue(QStringLiteral("F"), input);
    ds.post();
    QCOMPARE(ds.value(QStringLiteral("F")), stored);
    QCOMPARE(ds.text(QStringLiteral("F")), text);
}

// The rows are checked against the six stones set up in filter: one name holds a quote, one is
// non-ASCII, two are Twin, and only M5 and M6 have Selected 1. Conditions are field='value' joined
// by and; field names ignore case, values match case exactly, and a doubled quote stands for one
// quote.
void TestClientDataSet::filter_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("one match") << "MaterialID='M2'" << QStringList{"M2"};
    QTest::newRow("blanks around") << "  MaterialID = 'M3'  " << QStringList{"M3"};
    QTest::newRow("no match") << "MaterialID='M9'" << QStringList{};
    QTest::newRow("letter case of value counts") << "MaterialID='m2'" << QStringList{};
    QTest::newRow("field name case ignored") << "materialid='M1'" << QStringList{"M1"};
    QTest::newRow("quote inside value") << "MaterialName='Chef''s Grey'" << QStringList{"M4"};
    QTest::newRow("two conditions") << "MaterialName='Twin' and MaterialID='M6'" << QStringList{"M6"};
    // An integer field is compared through its text, so '1' matches the stored 1.
    QTest::newRow("numeric field by text") << "Selected='1'" << QStringList{"M5", "M6"};
    QTest::newRow("empty filter shows all") << "" << QStringList{"M1", "M2", "M3", "M4", "M5", "M6"};
    QTest::newRow("Chinese value") << "MaterialName='中国黑'" << QStringList{"M3"};
}

// setValueAt writes stored rows directly, with no edit or post. After filtering, the cursor is on
// record 1, or 0 when nothing matches, and unfiltering brings back all six.
void TestClientDataSet::filter()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, expected);

    auto ds = makeStones(6);
    const QStringList names{"Stone 1", "Stone 2", "中国黑", "Chef's Grey", "Twin", "Twin"};
    for (int row = 0; row < names.size(); ++row)
        ds->setValueAt(row, 1, names[row]);
    // Column 3 is Selected.
    ds->setValueAt(4, 3, 1);
    ds->setValueAt(5, 3, 1);

    ds->setFilter(filter);
    ds->setFiltered(true);
    QCOMPARE(ids(*ds), expected);
    QCOMPARE(ds->recordCount(), expected.size());
    QCOMPARE(ds->recNo(), expected.isEmpty() ? 0 : 1);
    ds->setFiltered(false);
    QCOMPARE(ds->recordCount(), 6);
}

// Each string breaks the filter grammar: a field the dataset lacks, an open quote, a value without
// quotes, and text after a complete condition.
void TestClientDataSet::badFilterIsRejected_data()
{
    QTest::addColumn<QString>("filter");
    QTest::newRow("unknown field") << "Nope='x'";
    QTest::newRow("unclosed quote") << "MaterialID='M1";
    QTest::newRow("no quotes") << "MaterialID=M1";
    QTest::newRow("trailing words") << "MaterialID='M1' or";
    QTest::newRow("injection-like tail") << "MaterialID='M1'; drop table x";
}

// A rejected filter throws from setFilter and leaves the earlier filter and its visible rows in
// force.
void TestClientDataSet::badFilterIsRejected()
{
    QFETCH(QString, filter);
    auto ds = makeStones(2);
    ds->setFilter(QStringLiteral("MaterialID='M1'"));
    ds->setFiltered(true);
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->setFilter(filter));
    // The dataset keeps its previous, valid filter.
    QCOMPARE(ds->filter(), QStringLiteral("MaterialID='M1'"));
    QCOMPARE(ids(*ds), QStringList{"M1"});
}

// The filter is applied again on each post: a new record that matches appears, and an edit that
// stops it matching hides it. recordCount counts visible records only.
void TestClientDataSet::filterAppliesToEditsAndAppends()
{
    auto ds = makeStones(3);
    ds->setFilter(QStringLiteral("Selected='1'"));
    ds->setFiltered(true);
    // Selected is null in every row from makeStones, so none match.
    QCOMPARE(ds->recordCount(), 0);
    ds->append();
    ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("X"));
    ds->setValue(QStringLiteral("Selected"), 1);
    ds->post();
    QCOMPARE(ids(*ds), QStringList{"X"});
    ds->edit();
    ds->setValue(QStringLiteral("Selected"), 0);
    ds->post(); // no longer matches: leaves the visible records
    QCOMPARE(ds->recordCount(), 0);
    ds->setFiltered(false);
    QCOMPARE(ds->recordCount(), 4);
}

// disableControls nests, so each call needs its own enableControls. While disabled, changes emit
// no recordChanged, and the outermost enableControls emits a single dataReset instead.
void TestClientDataSet::controlsDisabledSuppressSignals()
{
    auto ds = makeStones(2);
    QSignalSpy resets(ds.get(), &ClientDataSet::dataReset);
    QSignalSpy changes(ds.get(), &ClientDataSet::recordChanged);
    ds->disableControls();
    ds->disableControls();
    ds->setValueAt(0, 1, QStringLiteral("quiet"));
    ds->enableControls();
    QCOMPARE(resets.count(), 0); // still disabled once
    ds->enableControls();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(resets.count(), 1);
}

// DataSetModel maps visible records to rows and fields to columns, with field names as headers.
// setData goes through the dataset's conversion, so a value that cannot be converted is refused
// and the stored one stays.
void TestClientDataSet::modelFollowsDataSet()
{
    auto ds = makeStones(3);
    DataSetModel model;
    model.setDataSet(ds.get());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 4);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("MaterialName"));
    QCOMPARE(model.index(1, 0).data().toString(), QStringLiteral("M2"));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QVERIFY(model.setData(model.index(2, 3), 1));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(ds->valueAt(2, 3).toInt(), 1);
    QVERIFY(!model.setData(model.index(2, 3), QStringLiteral("abc"))); // refused, not stored
    QCOMPARE(ds->valueAt(2, 3).toInt(), 1);

    ds->first();
    ds->deleteRecord();
    // The model follows deletes and filters without the test resetting it.
    QCOMPARE(model.rowCount(), 2);
    ds->setFilter(QStringLiteral("MaterialID='M3'"));
    ds->setFiltered(true);
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("M3"));

    ds.reset(); // the model survives its dataset going away
    QCOMPARE(model.rowCount(), 0);
}

// Each misuse raises DataSetError: setValue in Browse state, an unknown field name (which the
// message names), and navigation on a closed dataset.
void TestClientDataSet::errors()
{
    auto ds = makeStones(1);
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->setValue(QStringLiteral("MaterialID"), QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->value(QStringLiteral("Missing")));
    try {
        ds->value(QStringLiteral("Missing"));
    } catch (const DataSetError& e) {
        QVERIFY(e.message().contains(QStringLiteral("Missing")));
    }
    ds->close();
    QVERIFY_THROWS_EXCEPTION(DataSetError, ds->first());
}

QTEST_GUILESS_MAIN(TestClientDataSet)
#include "TestClientDataSet.moc"
