/*
 * Tests CsvWriter and CsvReader together: most slots pair a _data table with a body that writes
 * rows through CsvWriter, reads bytes through CsvReader, or both, then compares field texts,
 * quoting, record line numbers and cut flags. The writer's bytes are pinned exactly (byte-order
 * mark, CRLF, quoting, an apostrophe before text a spreadsheet would run) and then read back, to
 * show the reader undoes each step. Reading with a field limit goes through CsvReader::next, so a
 * record that is too long is marked cut and ends the reading. Malformed bytes must throw CsvError
 * carrying the line, the fault text and the message "Line N: fault" built from both.
 */
#include "favourites/CsvReader.h"
#include "favourites/CsvWriter.h"

#include <QtTest>

// Comma-separated text from bytes: what the writer produces reads back the
// same, and every malformed file is refused with the line of its fault.
class TestCsv : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void writtenForm();
    void formulaCells_data();
    void formulaCells();
    void readsWhatOthersWrite_data();
    void readsWhatOthersWrite();
    void readingStopsAtTheMostFields_data();
    void readingStopsAtTheMostFields();
    void malformed_data();
    void malformed();
};

namespace {
// Reduces a record to its field texts so that whole rows compare in one QCOMPARE; quoting and the
// line number are dropped, so tests that care about them look at the fields themselves.
QStringList texts(const CsvRecord& record)
{
    QStringList out;
    for (const CsvField& f : record.fields)
        out << f.text;
    return out;
}
} // namespace

// Each value is later written both as a middle field and as a first field, so quoting, line breaks
// and nulls are tried at both positions; the null QVariant row is the one case expected to read
// back as an empty, unquoted field.
void TestCsv::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("plain") << QVariant("Black Galaxy");
    QTest::newRow("Chinese") << QVariant(QStringLiteral("黑金沙 印度"));
    QTest::newRow("comma") << QVariant("Granite, polished");
    QTest::newRow("quotes") << QVariant("The \"Emperador\" quarry");
    QTest::newRow("only a quote") << QVariant("\"");
    QTest::newRow("line breaks") << QVariant("first line\r\nsecond line\nthird");
    QTest::newRow("blanks around") << QVariant("  padded  ");
    QTest::newRow("empty text") << QVariant(QString(""));
    QTest::newRow("no value") << QVariant();
    QTest::newRow("apostrophe") << QVariant("Chef's Grey");
}

// The header goes through the QStringList overload of addRecord and the data rows through the
// QVector<QVariant> one, so both forms are read back here.
void TestCsv::roundTrip()
{
    QFETCH(QVariant, value);
    CsvWriter writer;
    writer.addRecord(QStringList{"MaterialID", "MaterialName", "Density"});
    writer.addRecord(QVector<QVariant>{QVariant("7"), value, QVariant("2.95")});
    // The value leads this record and a null ends it, so the trailing comma must still yield a
    // third, empty field.
    writer.addRecord(QVector<QVariant>{value, QVariant("last"), QVariant()});
    const QVector<CsvRecord> records = CsvReader::read(writer.content());
    QCOMPARE(records.size(), 3);
    QCOMPARE(texts(records[0]), (QStringList{"MaterialID", "MaterialName", "Density"}));
    // For a null value the field must be empty and unquoted; for any other value, "" included, the
    // field must hold the value's own text, and an empty text must come back quoted.
    const bool none = value.isNull();
    for (const CsvField& f : {records[1].fields[1], records[2].fields[0]}) {
        QCOMPARE(f.text, none ? QString() : value.toString());
        // Only "no value" is written as nothing at all: an empty text stays an empty text.
        QCOMPARE(f.text.isEmpty() && !f.quoted, none);
    }
    QCOMPARE(records[2].fields[1].text, QStringLiteral("last"));
    // Three fields prove the record's trailing null was read as an empty field and not dropped.
    QCOMPARE(records[2].fields.size(), 3);
}

// Pins the exact bytes: "b,c" is quoted for its comma, a null is written as nothing, x"y is quoted
// with its quote doubled, and an empty QString becomes "" so it stays distinct from a null.
void TestCsv::writtenForm()
{
    CsvWriter writer;
    writer.addRecord(QStringList{"a", "b,c"});
    writer.addRecord(QVector<QVariant>{QVariant(), QVariant(QStringLiteral("x\"y")), QVariant(QString())});
    // A byte-order mark first, CRLF after every record.
    QCOMPARE(writer.content(), QByteArray("\xEF\xBB\xBF"
                                          "a,\"b,c\"\r\n,\"x\"\"y\",\"\"\r\n"));
}

// Each row gives a text and the exact bytes the writer must put in the second field; formulaCells
// then requires the reader to return the original text unchanged.
void TestCsv::formulaCells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("written"); // the field in the file
    // What a spreadsheet program would run as a formula goes behind an apostrophe.
    QTest::newRow("=") << "=HYPERLINK(\"http://x\")" << QByteArray("\"'=HYPERLINK(\"\"http://x\"\")\"");
    // Nothing here needs quoting, so the apostrophe stands alone in front of the text.
    QTest::newRow("+") << "+1" << QByteArray("'+1");
    QTest::newRow("-") << "-2.5" << QByteArray("'-2.5");
    QTest::newRow("@") << "@SUM(A1)" << QByteArray("'@SUM(A1)");
    QTest::newRow("tab") << "\tx" << QByteArray("'\tx");
    // A leading carriage return counts as a formula character and also forces quotes, since
    // malformed() shows a bare carriage return is refused outside quotes.
    QTest::newRow("carriage return") << "\r=x" << QByteArray("\"'\r=x\"");
    QTest::newRow("only the character") << "=" << QByteArray("'=");
    // A text that itself begins with apostrophes before such a character gets one more,
    // so that the reader can take off exactly the one the writer added.
    QTest::newRow("apostrophe, then =") << "'=1" << QByteArray("''=1");
    // Worked case: two apostrophes then "-" are written with three, and reading takes off exactly
    // one, giving ''-1 back.
    QTest::newRow("two apostrophes, then -") << "''-1" << QByteArray("'''-1");
    // Everything else is written as it is.
    QTest::newRow("plain") << "Black Galaxy" << QByteArray("Black Galaxy");
    // Only the first character decides: the same characters inside a text leave it alone.
    QTest::newRow("character inside") << "a=b-c+d@e" << QByteArray("a=b-c+d@e");
    // Apostrophes followed by a letter, or by nothing at all, get no extra apostrophe, so the
    // reader must leave them in place too.
    QTest::newRow("apostrophe, then a letter") << "'Emperador'" << QByteArray("'Emperador'");
    QTest::newRow("only apostrophes") << "''" << QByteArray("''");
    // A leading blank means no apostrophe is added, though the field is written quoted.
    QTest::newRow("blank, then =") << " =x" << QByteArray("\" =x\"");
    QTest::newRow("number") << "2.95" << QByteArray("2.95");
    // An empty text is written as two quotes, which keeps it apart from a null that writtenForm
    // shows is written as nothing.
    QTest::newRow("empty text") << "" << QByteArray("\"\"");
}

// The expected content is built as mark, "id,", the field and CRLF, so the whole output is
// compared, not just the one field.
void TestCsv::formulaCells()
{
    QFETCH(QString, value);
    QFETCH(QByteArray, written);
    CsvWriter writer;
    writer.addRecord(QStringList{"id", value});
    QCOMPARE(writer.content(), QByteArray("\xEF\xBB\xBFid,") + written + QByteArray("\r\n"));
    const QVector<CsvRecord> records = CsvReader::read(writer.content());
    QCOMPARE(records.size(), 1);
    QCOMPARE(texts(records[0]), (QStringList{"id", value}));
}

// Each row gives raw bytes, the expected field texts of each record and the line on which each
// record begins, counting from 1.
void TestCsv::readsWhatOthersWrite_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QStringList>>("records");
    QTest::addColumn<QList<int>>("lines");
    QTest::newRow("no byte-order mark, LF")
        << QByteArray("id,name\n1,Nero\n") << QList<QStringList>{{"id", "name"}, {"1", "Nero"}} << QList<int>{1, 2};
    QTest::newRow("no final line break") << QByteArray("id,name\r\n1,Nero")
                                         << QList<QStringList>{{"id", "name"}, {"1", "Nero"}} << QList<int>{1, 2};
    QTest::newRow("blank lines passed over") << QByteArray("\xEF\xBB\xBFid,name\r\n\r\n1,Nero\r\n\r\n\r\n")
                                             << QList<QStringList>{{"id", "name"}, {"1", "Nero"}} << QList<int>{1, 3};
    QTest::newRow("line break inside quotes counts lines")
        << QByteArray("id,name\n1,\"two\nlines\"\n2,x\n")
        << QList<QStringList>{{"id", "name"}, {"1", "two\nlines"}, {"2", "x"}} << QList<int>{1, 2, 4};
    QTest::newRow("empty last field") << QByteArray("a,b\n1,\n") << QList<QStringList>{{"a", "b"}, {"1", ""}}
                                      << QList<int>{1, 2};
    QTest::newRow("Chinese, no mark") << QByteArray("名称\n大理石\n") << QList<QStringList>{{"名称"}, {"大理石"}}
                                      << QList<int>{1, 2};
    // The reading side of the escape: '=1 gives =1, ''-2 gives '-2, 'x stays as it is, and the
    // quoted "'@y" gives @y, so quoting does not change the rule.
    QTest::newRow("apostrophe before a formula character taken off")
        << QByteArray("a,b,c,d\n'=1,''-2,'x,\"'@y\"\n")
        << QList<QStringList>{{"a", "b", "c", "d"}, {"=1", "'-2", "'x", "@y"}} << QList<int>{1, 2};
    // Found by fuzzing: a field read as "\uFEFF\x04" (after blank lines) and written back
    // lost its mark. Only the file's first mark is dropped; a second one is text.
    QTest::newRow("mark after blank lines")
        << QByteArray("\n\n\n\xEF\xBB\xBF\x04") << QList<QStringList>{{QStringLiteral("\uFEFF\x04")}} << QList<int>{4};
    // The file's first mark is dropped and the second kept as text, so this reads back to the same
    // field as the row above.
    QTest::newRow("the same written back") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\x04\r\n")
                                           << QList<QStringList>{{QStringLiteral("\uFEFF\x04")}} << QList<int>{1};
}

void TestCsv::readsWhatOthersWrite()
{
    QFETCH(QByteArray, content);
    QFETCH(QList<QStringList>, records);
    QFETCH(QList<int>, lines);
    const QVector<CsvRecord> read = CsvReader::read(content);
    // Sizes are compared first so that the loop below cannot index past either list.
    QCOMPARE(read.size(), records.size());
    for (int i = 0; i < read.size(); ++i) {
        QCOMPARE(texts(read[i]), records[i]);
        QCOMPARE(read[i].line, lines[i]);
    }
}

// Each row reads only the first record with maxFields; cut says whether it had more fields than
// the limit, and -1 means no limit at all.
void TestCsv::readingStopsAtTheMostFields_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("maxFields");
    QTest::addColumn<QStringList>("fields"); // of the first record
    QTest::addColumn<bool>("cut");
    QTest::newRow("fewer") << QByteArray("a,b\nc\n") << 3 << QStringList{"a", "b"} << false;
    QTest::newRow("as many") << QByteArray("a,b,c\nd\n") << 3 << QStringList{"a", "b", "c"} << false;
    QTest::newRow("more") << QByteArray("a,b,c,d\ne\n") << 3 << QStringList{"a", "b", "c"} << true;
    // The quoted field with a line break is the second and last one taken; the third field lies
    // past the limit.
    QTest::newRow("more, quoted") << QByteArray("\"a\",\"b\nb\",\"c\"\ne\n") << 2 << QStringList{"a", "b\nb"} << true;
    QTest::newRow("no limit") << QByteArray("a,b,c,d\ne\n") << -1 << QStringList{"a", "b", "c", "d"} << false;
    // A bad field past the limit is never read.
    QTest::newRow("fault after the limit") << QByteArray("a,b,c\"\n") << 2 << QStringList{"a", "b"} << true;
    // Millions of empty fields: no more than the limit are built.
    QTest::newRow("line of commas") << QByteArray(4 * 1024 * 1024, ',') << 3 << QStringList{"", "", ""} << true;
}

// The reader is used directly, not through CsvReader::read, so that the limit can be passed to
// next.
void TestCsv::readingStopsAtTheMostFields()
{
    QFETCH(QByteArray, content);
    QFETCH(int, maxFields);
    QFETCH(QStringList, fields);
    QFETCH(bool, cut);
    CsvReader reader(content);
    CsvRecord record;
    QVERIFY(reader.next(record, maxFields));
    QCOMPARE(record.line, 1);
    QCOMPARE(texts(record), fields);
    QCOMPARE(record.cut, cut);
    CsvRecord second;
    if (cut) {
        // The reader stops at a record it did not read to its end.
        QVERIFY(!reader.next(second, maxFields));
        QVERIFY(second.fields.isEmpty());
    } else {
        QVERIFY(reader.next(second, maxFields));
        QCOMPARE(second.line, 2);
        QVERIFY(!reader.next(second, maxFields));
    }
}

// Each row gives bytes, the line the error must name and its exact fault text.
void TestCsv::malformed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");
    QTest::newRow("quote never closed") << QByteArray("id,name\n1,Nero\n2,\"Black Galaxy,India\n3,x\n") << 3
                                        << "a quoted field is never closed";
    QTest::newRow("quote inside a plain field")
        << QByteArray("id,name\n1,Black \"Galaxy\"\n") << 2 << "a quote inside a field that does not begin with one";
    QTest::newRow("text after the closing quote")
        << QByteArray("id,name\n1,x\n2,\"Nero\" Marquina\n") << 3 << "text follows a closing quote";
    QTest::newRow("fault after a quoted line break")
        << QByteArray("id,name\n1,\"a\nb\"c\n") << 3 << "text follows a closing quote";
    QTest::newRow("not UTF-8") << QByteArray("id,name\n1,ok\n2,caf\xE9\n") << 3 << "the text is not UTF-8";
    // An overlong two-byte form is refused like any other invalid UTF-8.
    QTest::newRow("overlong UTF-8") << QByteArray("id\n\xC0\xAF\n") << 2 << "the text is not UTF-8";
    QTest::newRow("lone carriage return") << QByteArray("id,name\r1,x\r") << 1 << "a carriage return outside quotes";
}

// A CsvError must match all three: its line, its fault and the message composed from them.
void TestCsv::malformed()
{
    QFETCH(QByteArray, content);
    QFETCH(int, line);
    QFETCH(QString, fault);
    try {
        CsvReader::read(content);
        QFAIL("a malformed file was read");
    } catch (const CsvError& e) {
        QCOMPARE(e.line(), line);
        QCOMPARE(e.fault(), fault);
        QCOMPARE(e.message(), QStringLiteral("Line %1: %2").arg(line).arg(fault));
    }
}

QTEST_GUILESS_MAIN(TestCsv)
#include "TestCsv.moc"
