/*
 * Tests how StoneDetails reads one stone record, in Chinese or English and with its texts trimmed
 * or as stored. Each row of `read` checks every field and the flag's file name against a record
 * built by `stone()`. `missingFieldReadsEmpty` drops some columns, and `noStoneReadsNothing` uses
 * a dataset with no current record. `init` gives every test function a fresh WindowTestWorld and
 * TempProgramFolder, and `cleanup` frees them in the reverse order.
 */
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "catalogue/StoneDetails.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "ui/SharedState.h"

#include <QTest>

#include <memory>

namespace {
// One stone with blanks around some of its texts, as catalogue records can hold them.
std::unique_ptr<ClientDataSet> stone(const QStringList& leaveOut = {})
{
    // The pairs are kept in order because each field's position becomes the column index used by
    // setValue below.
    const QList<QPair<const char*, const char*>> fields{{"MaterialName", " Nero Marquina"},
                                                        {"MaterialName_CN", "黑白根 "},
                                                        {"CountryName", "西班牙"},
                                                        {"CountryName_en", " Spain"},
                                                        {"CatalogName", "大理石"},
                                                        {"CatalogName_en", "Marble"},
                                                        {"ColorName", "黑色"},
                                                        {"ColorName_en", "Black "},
                                                        {"Synonyms", "Negro Marquina"},
                                                        {"RecommendedUsage", "Interior walls"},
                                                        {"intro", "Fine black marble\nwith white veins "},
                                                        {"Density", "2.70"},
                                                        {"WaterBbsorption", ""},
                                                        {"CompressiveStrength_kg", " 1200"},
                                                        {"FlexuralStrength_kg", "150"},
                                                        {"countryid", " 34 "}};
    auto ds = std::make_unique<ClientDataSet>();
    QStringList values;
    // A left-out field skips both its addField and its value, so `values[i]` still belongs to the
    // i-th added field.
    for (const auto& [field, value] : fields) {
        if (leaveOut.contains(QString::fromLatin1(field)))
            continue;
        ds->addField(QString::fromLatin1(field), FieldType::String);
        values << QString::fromUtf8(value);
    }
    // All fields must be added before createDataSet. append, setValue and post then write and
    // commit the single record.
    ds->createDataSet();
    ds->append();
    // Every field is declared String, so each value is stored as text, including "2.70" and " 34
    // ".
    for (int i = 0; i < values.size(); ++i)
        ds->setValue(i, values[i]);
    ds->post();
    return ds;
}
} // namespace

class TestStoneDetails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void read_data();
    void read();
    void missingFieldReadsEmpty();
    void noStoneReadsNothing_data();
    void noStoneReadsNothing();

private:
    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<TempProgramFolder> m_folder;
};

void TestStoneDetails::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
}

void TestStoneDetails::cleanup()
{
    // The folder is released before the world, the reverse of the order init builds them in.
    m_folder.reset();
    m_world.reset();
}

void TestStoneDetails::read_data()
{
    // The two flags pick the language and the text mode. The remaining columns are the values
    // expected to differ between those cases.
    QTest::addColumn<bool>("chinese");
    QTest::addColumn<bool>("trimmed");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("compressiveStrength");
    QTest::newRow("English, as stored") << false << false << " Nero Marquina"
                                        << " Spain"
                                        << "Marble"
                                        << "Black "
                                        << "Fine black marble\nwith white veins "
                                        << " 1200";
    QTest::newRow("English, trimmed") << false << true << "Nero Marquina"
                                      << "Spain"
                                      << "Marble"
                                      << "Black"
                                      << "Fine black marble\nwith white veins"
                                      << "1200";
    // Untrimmed, the Chinese name "黑白根 " is joined to the stored " Nero Marquina", which leaves
    // two blanks between them.
    QTest::newRow("Chinese, as stored") << true << false << "黑白根  Nero Marquina"
                                        << "西班牙"
                                        << "大理石"
                                        << "黑色"
                                        << "Fine black marble\nwith white veins "
                                        << " 1200";
    // Each part of the name is trimmed on its own, so nothing is left between them.
    QTest::newRow("Chinese, trimmed") << true << true << "黑白根Nero Marquina"
                                      << "西班牙"
                                      << "大理石"
                                      << "黑色"
                                      << "Fine black marble\nwith white veins"
                                      << "1200";
}

void TestStoneDetails::read()
{
    QFETCH(bool, chinese);
    QFETCH(bool, trimmed);
    QFETCH(QString, name);
    QFETCH(QString, country);
    QFETCH(QString, catalog);
    QFETCH(QString, color);
    QFETCH(QString, description);
    QFETCH(QString, compressiveStrength);
    const auto ds = stone();
    // The trimmed column is turned into the Text mode that both read and nameOf take.
    const StoneDetails::Text text = trimmed ? StoneDetails::Text::Trimmed : StoneDetails::Text::AsStored;
    const StoneDetails details = StoneDetails::read(*ds, chinese, text);
    QCOMPARE(details.name, name);
    // nameOf must give the same name that read puts into details.name.
    QCOMPARE(StoneDetails::nameOf(*ds, chinese, text), name);
    QCOMPARE(details.country, country);
    QCOMPARE(details.catalog, catalog);
    QCOMPARE(details.color, color);
    QCOMPARE(details.description, description);
    QCOMPARE(details.compressiveStrength, compressiveStrength);
    // The same in both languages.
    QCOMPARE(details.synonyms, QStringLiteral("Negro Marquina"));
    QCOMPARE(details.recommendedUsage, QStringLiteral("Interior walls"));
    QCOMPARE(details.density, QStringLiteral("2.70"));
    // The stored value is an empty string, so an empty but existing field also reads as an empty
    // QString.
    QCOMPARE(details.waterAbsorption, QString());
    QCOMPARE(details.flexuralStrength, QStringLiteral("150"));
    // The flag is named by the country's id without its blanks, however the texts are read.
    QCOMPARE(details.flagFile, DataLocation::cacheFolder(QStringLiteral("country/")) + QStringLiteral("34.jpg"));
}

void TestStoneDetails::missingFieldReadsEmpty()
{
    // Without MaterialName_CN, the Chinese trimmed name is only the trimmed Latin name. Other
    // Chinese fields, such as the country, still read in Chinese.
    const auto ds = stone({QStringLiteral("MaterialName_CN"), QStringLiteral("Density"), QStringLiteral("intro")});
    const StoneDetails details = StoneDetails::read(*ds, true, StoneDetails::Text::Trimmed);
    QCOMPARE(details.name, QStringLiteral("Nero Marquina"));
    QCOMPARE(details.density, QString());
    QCOMPARE(details.description, QString());
    QCOMPARE(details.country, QStringLiteral("西班牙"));
}

void TestStoneDetails::noStoneReadsNothing_data()
{
    // "never opened" defines fields but never calls createDataSet. "no record" creates the dataset
    // but appends nothing.
    QTest::addColumn<bool>("opened");
    QTest::newRow("never opened") << false;
    QTest::newRow("no record") << true;
}

void TestStoneDetails::noStoneReadsNothing()
{
    QFETCH(bool, opened);
    ClientDataSet empty;
    // The fields match names that StoneDetails reads, so only the absence of a record can make the
    // results empty.
    empty.addField(QStringLiteral("MaterialName"), FieldType::String);
    empty.addField(QStringLiteral("countryid"), FieldType::String);
    if (opened)
        empty.createDataSet();
    const StoneDetails details = StoneDetails::read(empty, false, StoneDetails::Text::AsStored);
    QCOMPARE(details.name, QString());
    // With no record there is no countryid, and the flag path is empty rather than a cache path
    // ending in ".jpg".
    QCOMPARE(details.flagFile, QString());
    // nameOf is also checked in the other language and text mode, to show neither of them finds a
    // name without a record.
    QCOMPARE(StoneDetails::nameOf(empty, true, StoneDetails::Text::Trimmed), QString());
}

QTEST_MAIN(TestStoneDetails)
#include "TestStoneDetails.moc"
