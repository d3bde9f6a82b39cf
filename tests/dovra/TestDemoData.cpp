/*
 * Runs the demo-data generator once into a temporary program folder and portal folder, then checks
 * what it produced. initTestCase must come first: it builds both folders and points ProgramFolder
 * at the program folder, and read depends on that to reach database 0. The tests look at the
 * generated catalogue, countries and dictionary through SQL, at the portal's picture and update
 * files on disk, at the update signature through the external minisign tool, and at the compressed
 * database package. cleanupTestCase closes the databases and clears the override.
 */
#include "dovra/DatabaseSchema.h"
#include "dovra/Dovra.h"
#include "platform/ProgramFolder.h"

#include <QtTest>

// The demo-data generator's output: the catalogue a newcomer sees first, and
// the portal files laid out where the client asks for them.
class TestDemoData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void catalogue();
    void descriptionsReadWell();
    void countries();
    void dictionary();
    void portalFiles();
    void packageHoldsTheDatabase();
    void updateIsSigned_data();
    void updateIsSigned();
    void windowQueriesRun_data();
    void windowQueriesRun();

private:
    // Selects database 0 before every query, so a query never runs against whatever database
    // another call left active.
    static DataPacket read(const QString& sql);
    // Holds the program and portal folders side by side, and the signing key at its top level,
    // which updateIsSigned checks for. The whole tree is removed when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QString m_program, m_portal;
};

DataPacket TestDemoData::read(const QString& sql)
{
    SetActiveDB(0);
    DataPacket data;
    GetAccessDataSetBySQL(data, sql);
    return data;
}

void TestDemoData::initTestCase()
{
    m_program = m_dir.filePath("program");
    m_portal = m_dir.filePath("portal");
    QProcess generator;
    generator.start(VARNELLE_DEMODATA, {"--program-dir", m_program, "--portal-dir", m_portal});
    // The generator may take up to 240000 ms (four minutes). A timeout fails here, before the exit
    // code is read.
    QVERIFY(generator.waitForFinished(240000));
    // On failure, the generator's stderr becomes the message.
    QVERIFY2(generator.exitCode() == 0, generator.readAllStandardError().constData());
    ProgramFolder::setOverride(m_program);
}

void TestDemoData::cleanupTestCase()
{
    // Databases are closed while the override still points at the temporary program folder, before
    // the override is reset.
    Dovra::closeDatabases();
    ProgramFolder::setOverride(QString());
}

void TestDemoData::catalogue()
{
    const DataPacket stones = read("select * from StoneInfo_View");
    // At least 400 stones are expected.
    QVERIFY(stones.records.size() >= 400);
    const DataPacket categories = read("select CatalogName_en, count(*) from StoneInfo_View group by CatalogName_en "
                                       "order by CatalogName_en");
    QStringList names;
    for (const DataRecord& r : categories.records)
        names.append(r.values[0].toString());
    // The order by makes the list sorted, so the comparison requires exactly these eleven
    // categories and no others.
    QCOMPARE(names, (QStringList{"Basalt", "Blue Stone", "Granite", "Limestone", "Marble", "Onyx", "Quartzite",
                                 "Sandstone", "Slate", "Soapstone", "Travertine"}));
    // Every stone is named in both languages and has a picture reference of the portal's form.
    const DataPacket bad = read("select MaterialID from StoneInfo_View where MaterialName_CN is null or "
                                "MaterialName_CN='' or CountryName is null or ColorName is null or ColorName_en is "
                                "null or intro not like '<p>%' or ReleaseDate is null or "
                                "not (Pic like 'Picture/%B.jpg' or Pic like 'Picture/%B.gif')");
    QCOMPARE(bad.records.size(), 0);
    // At least one stone, and fewer than 20, must use a gif picture.
    const int gifs = read("select * from StoneInfo_View where Pic like '%.gif'").records.size();
    QVERIFY(gifs > 0 && gifs < 20);
    // The catalogue must have stones both with and without a density. Over 300 must have one.
    QVERIFY(read("select * from StoneInfo_View where Density is null").records.size() > 0);
    QVERIFY(read("select * from StoneInfo_View where Density is not null").records.size() > 300);
    // Country totals agree with the catalogue.
    const DataPacket totals = read("select v.countryname_en from Country_View v where v.InfoCenterMaterialTotal <> "
                                   "(select count(*) from StoneInfo_View s where s.CountryName_en = v.countryname_en)");
    // Any country whose stored total differs from its count of stones in StoneInfo_View shows up
    // as a row.
    QCOMPARE(totals.records.size(), 0);
    QVERIFY(read("select * from NaturalStone_MaterialColor").records.size() >= 10);
}

// The descriptions read as written by a person: no word twice in a row
// ("a blue blue stone"), the right article, sentences that end, and not all
// alike.
void TestDemoData::descriptionsReadWell()
{
    const DataPacket stones = read("select MaterialName, intro from StoneInfo_View");
    QVERIFY(stones.records.size() >= 400);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // The backreference \1 matches a word followed by itself, e.g. "blue blue", ignoring case.
    static const QRegularExpression repeated(QStringLiteral("\\b(\\w+)\\s+\\1\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    // Matches "a" before a vowel or "an" before a consonant, e.g. "a onyx" or "an granite". Only
    // lowercase articles are matched.
    static const QRegularExpression wrongArticle(QStringLiteral("\\b(a [aeiou]\\w*|an [b-df-hj-np-tv-z]\\w*)\\b"));
    QSet<QString> openings;
    for (const DataRecord& r : stones.records) {
        const QString name = r.values[0].toString();
        const QString text = r.values[1].toString().remove(tags);
        // The stone's own name may repeat a word ("Blue Blue Pearl" is not a fault of the prose).
        const QString prose = QString(text).remove(name);
        QVERIFY2(!repeated.match(prose).hasMatch(), qPrintable(name + QStringLiteral(": ") + text));
        QVERIFY2(!wrongArticle.match(prose).hasMatch(), qPrintable(name + QStringLiteral(": ") + text));
        QVERIFY2(text.trimmed().endsWith(QLatin1Char('.')), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1String(" ,")) && !text.contains(QLatin1String("..")), qPrintable(text));
        // The sentence about the stone's character follows its origin sentence.
        QVERIFY2(text.count(QLatin1Char('.')) >= 3, qPrintable(text));
        // Section 1 is the text between the first and second full stop. In "A. B. C." it is " B",
        // which trims to "B".
        openings.insert(text.section(QLatin1Char('.'), 1, 1).trimmed());
    }
    // Not one sentence for every stone.
    QVERIFY(openings.size() >= 15);
}

void TestDemoData::countries()
{
    const DataPacket all = read("select CountryID from Sys_Country order by CountryID");
    // 238 rows running from 0 to 237 mean no gaps, as long as the IDs are distinct.
    QCOMPARE(all.records.size(), 238);
    QCOMPARE(all.records.first().values[0].toInt(), 0);
    QCOMPARE(all.records.last().values[0].toInt(), 237);
    const DataPacket uk = read("select countryname from Sys_Country where countryname_en='United Kingdom'");
    QCOMPARE(uk.records.size(), 1);
    QCOMPARE(uk.records[0].values[0].toString(), QStringLiteral("联合王国"));
    // Every country must have a non-empty native name.
    QCOMPARE(read("select * from Sys_Country where countryname is null or countryname=''").records.size(), 0);
}

void TestDemoData::dictionary()
{
    QVERIFY(read("select ID from Varnelle_ChineseToEnglish").records.size() >= 1000);
    const DataPacket g603 = read("select ChineseName, StoneType, Country from Varnelle_ChineseToEnglish "
                                 "where Code='G603' order by ID");
    QVERIFY(!g603.records.isEmpty());
    QCOMPARE(g603.records[0].values[0].toString(), QStringLiteral("芝麻白"));
    QCOMPARE(g603.records[0].values[1].toString(), QStringLiteral("Granite"));
    QCOMPARE(g603.records[0].values[2].toString(), QStringLiteral("China"));
}

void TestDemoData::portalFiles()
{
    const QDir portal(m_portal);
    const DataPacket stones = read("select Pic from StoneInfo_View where Pic like '%.jpg'");
    for (const DataRecord& r : stones.records) {
        const QString big = r.values[0].toString();
        QString small = big;
        // The character before the extension is replaced, e.g. "Picture/12B.jpg" becomes
        // "Picture/12S.jpg". The catalogue test ensures every picture name ends in B before the
        // extension.
        small[small.lastIndexOf('.') - 1] = 'S';
        QImage picture(portal.filePath(big));
        QVERIFY2(!picture.isNull(), qPrintable(big));
        // The S picture must be narrower than the B picture it belongs to.
        QVERIFY2(QImage(portal.filePath(small)).width() < picture.width(), qPrintable(small));
    }
    // There must be one country image per country ID, 0 to 237, the same range checked in
    // countries.
    for (int n = 0; n < 238; ++n)
        QVERIFY2(!QImage(portal.filePath(QStringLiteral("Images/Country/%1.jpg").arg(n))).isNull(),
                 qPrintable(QString::number(n)));
    QVERIFY(!QImage(portal.filePath("Picture/Nophoto.jpg")).isNull());

    // A newer version than the one delivered (1.0), with the stone data package offered.
    QFile description(portal.filePath("Varnelle/Software/update.txt"));
    QVERIFY(description.open(QIODevice::ReadOnly));
    const QByteArray text = description.readAll();
    QVERIFY(text.contains("Version=1.1"));
    QVERIFY(text.contains("Exits=1"));
    // The first update entry must name its notes file and carry a sha256 field.
    QVERIFY(text.contains("up1=EnUpdateNotes.txt") && text.contains("up1sha256="));
    QVERIFY(QFileInfo(portal.filePath("Varnelle/Software/EnUpdateNotes.rar")).size() > 0);
    QVERIFY(QFileInfo(portal.filePath("Varnelle/Software/ContectUs.rar")).size() > 0);
}

void TestDemoData::updateIsSigned_data()
{
    QTest::addColumn<QByteArray>("appended"); // added to update.txt after signing
    QTest::addColumn<bool>("accepted");
    // With nothing appended, the file is exactly what was signed, so verification must succeed.
    QTest::newRow("as published") << QByteArray() << true;
    // A single appended line must make the signature fail.
    QTest::newRow("a line added") << QByteArray("up9=evil.dat\r\n") << false;
}

// The demo's update description carries a signature that minisign itself
// accepts with the public key put into the program folder; the secret key
// stays beside the portal folder, out of what the portal serves.
void TestDemoData::updateIsSigned()
{
    QFETCH(QByteArray, appended);
    QFETCH(bool, accepted);
    const QString minisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (minisign.isEmpty())
        QSKIP("minisign is not installed (scripts/install-deps.sh installs it)");
    const QDir portal(m_portal);
    QFile original(portal.filePath("Varnelle/Software/update.txt"));
    QVERIFY(original.open(QIODevice::ReadOnly));
    QTemporaryDir work;
    QFile copy(work.filePath("update.txt"));
    QVERIFY(copy.open(QIODevice::WriteOnly));
    // The possibly extended copy goes into a fresh folder, next to the unchanged signature copied
    // below.
    copy.write(original.readAll() + appended);
    copy.close();
    QVERIFY(QFile::copy(portal.filePath("Varnelle/Software/update.txt.minisig"), work.filePath("update.txt.minisig")));

    QProcess check;
    // -V verifies, -q keeps it quiet, -p gives the public key file in the program folder, and -m
    // the file to check. The signature is looked up as update.txt.minisig beside it.
    check.start(minisign, {"-V", "-q", "-p", QDir(m_program).filePath("update-key.pub"), "-m", copy.fileName()});
    QVERIFY(check.waitForFinished(30000));
    QCOMPARE(check.exitStatus(), QProcess::NormalExit);
    // Exit code 0 must match the row's expected acceptance. minisign's stderr explains a mismatch.
    QVERIFY2((check.exitCode() == 0) == accepted, check.readAllStandardError().constData());

    // The secret key must sit in the temporary root, beside the portal and program folders.
    QVERIFY(QFileInfo::exists(m_dir.filePath("update-signing.key")));
    QDirIterator served(m_portal, QDir::Files, QDirIterator::Subdirectories);
    while (served.hasNext())
        QVERIFY2(!served.next().endsWith(QLatin1String(".key")), qPrintable(served.filePath()));
    QVERIFY(!QFileInfo::exists(QDir(m_program).filePath("update-signing.key")));
}

void TestDemoData::packageHoldsTheDatabase()
{
    QFile package(QDir(m_portal).filePath("Varnelle/Data/Stones.rar"));
    QVERIFY(package.open(QIODevice::ReadOnly));
    const QByteArray bytes = package.readAll();
    // This is the same database file that read queries.
    QFile database(Dovra::databasePath(0));
    QVERIFY(database.open(QIODevice::ReadOnly));
    const QByteArray expected = database.readAll();
    // The package starts with the uncompressed length as a 4-byte little-endian number, which must
    // equal the database file's size.
    const quint32 length = qFromLittleEndian<quint32>(bytes.constData());
    QCOMPARE(qint64(length), qint64(expected.size()));
    QByteArray big(4, '\0');
    qToBigEndian(length, big.data());
    // qUncompress expects a 4-byte big-endian length in front of the zlib data, so the header is
    // rebuilt in that order before decompressing.
    QCOMPARE(qUncompress(big + bytes.mid(4)), expected);
}

void TestDemoData::windowQueriesRun_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("atLeast");
    QTest::newRow("countries") << "select * from Sys_Country order by countryname" << 238;
    // Even with top 20, at least 11 countries must appear in the country view.
    QTest::newRow("quick filters") << "select top 20 * from Country_View order by InfoCenterMaterialTotal desc" << 11;
    QTest::newRow("colours") << "select * from NaturalStone_MaterialColor order by colorname" << 10;
    // The queries use the window's own SQL forms, such as top, InStr and LCase, with the smallest
    // row count each must return.
    QTest::newRow("suggest") << "select top 10 MaterialName,MaterialName_cn from StoneInfo_View where((MaterialName "
                                "like '%black%')or(MaterialName_cn like '%black%'))and CatalogName_en='Granite'"
                             << 10;
    QTest::newRow("search") << "select * from StoneInfo_View where InStr(1,LCase(MaterialName),LCase('white'),0)<>0 "
                               "and InStr(1,LCase(pic),LCase('.gif'),0)=0  and (CountryName_en='China') order by "
                               "ReleaseDate desc"
                            << 5;
    QTest::newRow("dictionary") << "select Top 22 EnglishName,ChineseName,Code,origin,SourceStandard,StoneType,"
                                   "Country from Varnelle_ChineseToEnglish where 1=1  and StoneType='Marble' order by "
                                   "EnglishName"
                                << 22;
}

void TestDemoData::windowQueriesRun()
{
    QFETCH(QString, sql);
    QFETCH(int, atLeast);
    // Each query must run and return at least the row's count. A failing query fails inside read.
    QVERIFY(read(sql).records.size() >= atLeast);
}

QTEST_GUILESS_MAIN(TestDemoData)
#include "TestDemoData.moc"
