// The plain helpers of the test support: whole files, datasets from rows and
// the portal's answers as the tests feed them to the program.

#include "DataSets.h"
#include "FileBytes.h"
#include "PortalAnswers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

class TestSupportData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filesAsBytes();
    void tableHoldsTheRows();
    void supplierAnswer_data();
    void supplierAnswer();
    void priceListAnswer();
    void recordedAnswers();
};

namespace {
// The texts of the elements named `element` in an XML answer, in order; "<error>" when it is not well formed.
QStringList texts(const QByteArray& xml, const QString& element)
{
    QStringList out;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == element)
            out << reader.readElementText();
    }
    return reader.hasError() ? QStringList{QStringLiteral("<error>")} : out;
}
} // namespace

void TestSupportData::filesAsBytes()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a/b/c.bin"));
    const QByteArray bytes("\x00\x01\xff line\r\n", 9);
    QVERIFY(FileBytes::write(file, bytes)); // the folders are made
    QCOMPARE(FileBytes::read(file), bytes);
    QVERIFY(FileBytes::write(file, "short"));
    QCOMPARE(FileBytes::read(file), QByteArray("short")); // replaced, not overwritten in place
    QVERIFY(FileBytes::read(dir.filePath(QStringLiteral("missing"))).isEmpty());
    QVERIFY(!FileBytes::write(dir.path(), "a folder is no file"));
}

void TestSupportData::tableHoldsTheRows()
{
    const auto ds = table({"MaterialID", "MaterialName"}, {{"1", "Absolute Black"}, {"2", "Carrara White"}});
    QCOMPARE(ds->fieldCount(), 2);
    QCOMPARE(ds->recordCount(), 2);
    QCOMPARE(ds->textAt(1, ds->fieldIndex(QStringLiteral("MaterialName"))), QStringLiteral("Carrara White"));
    QCOMPARE(ds->recNo(), 1);
    QCOMPARE(ds->text(QStringLiteral("MaterialID")), QStringLiteral("1"));
    const auto empty = table({"Title"}, {});
    QVERIFY(empty->isActive());
    QCOMPARE(empty->recordCount(), 0);
}

void TestSupportData::supplierAnswer_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("nine") << 9;
}

void TestSupportData::supplierAnswer()
{
    QFETCH(int, count);
    const QByteArray answer = PortalAnswers::suppliers(count);
    QStringList products, companies;
    for (int n = 1; n <= count; ++n) {
        products << QStringLiteral("P%1").arg(n);
        companies << QStringLiteral("http://quarry%1.example/").arg(n);
    }
    QCOMPARE(texts(answer, QStringLiteral("ProductID")), products);
    QCOMPARE(texts(answer, QStringLiteral("companyurl")), companies);
    QVERIFY(answer.contains("<GetProductListResult>"));
}

void TestSupportData::priceListAnswer()
{
    const QByteArray answer = PortalAnswers::priceLists({"2024-01-02T00:00:00", "2023-12-31T00:00:00"});
    QCOMPARE(texts(answer, QStringLiteral("PriceListID")), (QStringList{"L1", "L2"}));
    QCOMPARE(texts(answer, QStringLiteral("UpdateTime")), (QStringList{"2024-01-02T00:00:00", "2023-12-31T00:00:00"}));
    QVERIFY(answer.contains("<GetPriceListResult>"));
}

void TestSupportData::recordedAnswers()
{
    QVERIFY(PortalAnswers::recorded(QStringLiteral("fault12.xml")).contains("Fault"));
    QVERIFY(PortalAnswers::recorded(QStringLiteral("no-such-answer.xml")).isEmpty());
}

QTEST_GUILESS_MAIN(TestSupportData)
#include "TestSupportData.moc"
