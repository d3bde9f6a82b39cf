/*
 * Tests a picture window that works in two modes. In the first it shows only the picture, sized to
 * it. In the second it prints the picture beside a stone record and its country flag. init gives
 * each test a fresh WindowTestWorld and TempProgramFolder, holding a 640x480 dark grey picture and
 * a red flag stored as country/86.jpg; cleanup drops them. Each test calls Init or Init2, shows
 * the window and checks its widgets. Printing and saving go through choosers set on PrinterChoice
 * and FileDialogs, so no real dialog opens.
 */
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "catalogue/PrinterChoice.h"
#include "catalogue/TInfo_Pic.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/ProgramTexts.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {
// Builds a data set with one posted record. Every field is a string, and values are set by
// position, so the value list must follow the field order exactly: sixteen fields, sixteen values.
std::unique_ptr<ClientDataSet> stone()
{
    auto ds = std::make_unique<ClientDataSet>();
    for (const char* f : {"MaterialName", "MaterialName_CN", "CountryName", "CountryName_en", "CatalogName",
                          "CatalogName_en", "ColorName", "ColorName_en", "intro", "Synonyms", "RecommendedUsage",
                          "Density", "WaterBbsorption", "CompressiveStrength_kg", "FlexuralStrength_kg", "countryid"})
        ds->addField(QString::fromLatin1(f), FieldType::String);
    ds->createDataSet();
    ds->append();
    // Position 12 (WaterBbsorption) is left empty so the water box can be checked to stay empty.
    // The last value, 86, is the countryid that matches the flag file written by init.
    const QStringList values{"Nero Marquina",
                             "黑白根",
                             "西班牙",
                             "Spain",
                             "大理石",
                             "Marble",
                             "黑色",
                             "Black",
                             "Fine black marble with white veins",
                             "Negro Marquina",
                             "Interior walls",
                             "2.70",
                             "",
                             "1200",
                             "150",
                             "86"};
    for (int i = 0; i < values.size(); ++i)
        ds->setValue(i, values[i]);
    // Posting commits the appended row so the window can read its values.
    ds->post();
    return ds;
}

} // namespace

class TestInfoPic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void zoomIsThePictureSize();
    void printWithoutStoneShowsPictureOnly();
    void printKeepsThePictureInShape_data();
    void printKeepsThePictureInShape();
    void printShowsTheStone_data();
    void printShowsTheStone();
    void missingPictureRaises_data();
    void missingPictureRaises();
    void printoutHoldsDataButNotTheButton();
    void saveAs_data();
    void saveAs();
    void saveThatFailsIsReported();

private:
    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<TempProgramFolder> m_folder;
    // Path of the 640x480 picture written by init, passed to every Init and Init2 call.
    QString m_picture;
};

// The folder must exist before m_picture is built from it.
void TestInfoPic::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
    QImage picture(640, 480, QImage::Format_RGB32);
    picture.fill(QColor(40, 40, 40));
    m_picture = m_folder->file(QStringLiteral("picture/4S.jpg"));
    // The folders are made before saving, because QImage::save fails when the target folder is
    // missing.
    QDir().mkpath(m_folder->file(QStringLiteral("picture")));
    QVERIFY(picture.save(m_picture));
    QImage flag(16, 16, QImage::Format_RGB32);
    flag.fill(Qt::red);
    QDir().mkpath(m_folder->file(QStringLiteral("country")));
    QVERIFY(flag.save(m_folder->file(QStringLiteral("country/86.jpg"))));
}

void TestInfoPic::cleanup()
{
    // The chooser set in a test captures that test's locals by reference, so it is cleared before
    // the next test runs.
    PrinterChoice::setChooser({});
    m_folder.reset();
    m_world.reset();
}

void TestInfoPic::zoomIsThePictureSize()
{
    TInfo_Pic window;
    window.Init(m_picture, QStringLiteral("Nero Marquina"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Init sizes the window to the picture, 640x480, and uses the given name as its title.
    QCOMPARE(window.size(), QSize(640, 480));
    QCOMPARE(window.windowTitle(), QStringLiteral("Nero Marquina"));
    QVERIFY(window.sBitBtn1->isHidden());
    QVERIFY(window.panel->isHidden());
    QCOMPARE(window.Image1->geometry(), window.rect());
}

void TestInfoPic::printWithoutStoneShowsPictureOnly()
{
    // The data set has a field but no record, so Init2 shows the picture alone, with the print
    // button and no data boxes.
    ClientDataSet empty;
    empty.addField(QStringLiteral("MaterialName"), FieldType::String);
    empty.createDataSet();
    TInfo_Pic window;
    window.Init2(m_picture, &empty);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QStringLiteral("Print"));
    QVERIFY(window.sBitBtn1->isVisible());
    QVERIFY(window.Image1->isVisible());
    QVERIFY(!window.EdName->isVisible());
    QVERIFY(!window.EdCompress->isVisible());
}

void TestInfoPic::printKeepsThePictureInShape_data()
{
    QTest::addColumn<QSize>("windowSize");
    // An invalid QSize leaves the window at the size Init2 chose.
    QTest::newRow("as it opens") << QSize();
    QTest::newRow("tall") << QSize(700, 900);
    QTest::newRow("wide") << QSize(1400, 600);
}

// Beside the stone's details, at any window size, the picture keeps its
// proportions (640x480) and fits the room it has.
void TestInfoPic::printKeepsThePictureInShape()
{
    QFETCH(QSize, windowSize);
    auto ds = stone();
    TInfo_Pic window;
    window.Init2(m_picture, ds.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (windowSize.isValid()) {
        window.resize(windowSize);
        QTRY_COMPARE(window.size(), windowSize);
    }
    // Lets the window handle the resize and rescale the pixmap before its size is read.
    QCoreApplication::processEvents();
    const QSize shown = window.Image1->pixmap().size();
    const QSize room = window.Image1->contentsRect().size();
    QVERIFY2(shown.width() <= room.width() && shown.height() <= room.height(),
             qPrintable(QStringLiteral("%1x%2 in %3x%4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(room.width())
                            .arg(room.height())));
    // At least one side fills the room, so the picture is scaled up as far as it can go.
    QVERIFY(shown.width() == room.width() || shown.height() == room.height()); // as large as the room allows
    // Checks the picture keeps 640:480 = 4:3, which means width*3 equals height*4. A tolerance of
    // 4 allows for rounding, for example 401x300 gives 1203 - 1200 = 3.
    QVERIFY(qAbs(shown.width() * 3 - shown.height() * 4) <= 4);
}

void TestInfoPic::printShowsTheStone_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("country");
    QTest::newRow("English") << 0 << "Nero Marquina"
                             << "Spain";
    // In Chinese the name is the Chinese name followed directly by the Latin one, and the country
    // comes from CountryName rather than CountryName_en.
    QTest::newRow("Chinese") << 1 << "黑白根Nero Marquina"
                             << "西班牙";
}

void TestInfoPic::printShowsTheStone()
{
    QFETCH(int, language);
    QFETCH(QString, name);
    QFETCH(QString, country);
    // LanguageFlag is shared state that the window reads when Init2 fills its boxes.
    LanguageFlag = language;
    auto ds = stone();
    TInfo_Pic window;
    window.Init2(m_picture, ds.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.EdName->toPlainText(), name);
    QCOMPARE(window.EdCountry->text(), country);
    QCOMPARE(window.EdWater->text(), QString()); // empty stays empty
    QCOMPARE(window.EdCompress->text(), QStringLiteral("1200"));
    QVERIFY(window.EdName->isVisible());
    // Image2 holds the flag loaded for countryid 86.
    QVERIFY(!window.Image2->pixmap().isNull());
}

void TestInfoPic::missingPictureRaises_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("English") << 0 << "Cannot open file \"%1\". ";
    QTest::newRow("Chinese") << 1 << "无法打开文件“%1”。";
}

// The message names the file in the run's language.
void TestInfoPic::missingPictureRaises()
{
    QFETCH(int, language);
    QFETCH(QString, message);
    m_folder->copyDeliveredData();
    ProgramTexts::setLanguage(language);
    // Restores English when the test ends, even if a check fails early, so later tests run in
    // language 0.
    const auto english = qScopeGuard([] { ProgramTexts::setLanguage(0); });
    TInfo_Pic window;
    const QString missing = m_folder->file(QStringLiteral("picture/none.jpg"));
    try {
        window.Init(missing, "x");
        QFAIL("a missing picture was opened");
    } catch (const Exception& e) {
        // The path in the message uses native separators; startsWith allows further text after the
        // expected sentence.
        QVERIFY2(e.message().startsWith(message.arg(QDir::toNativeSeparators(missing))), qPrintable(e.message()));
    }
    auto ds = stone();
    ds->edit();
    // No flag file exists for country 999, so Init2 must throw.
    ds->setValue(QStringLiteral("countryid"), QStringLiteral("999"));
    ds->post();
    QVERIFY_THROWS_EXCEPTION(Exception, window.Init2(m_picture, ds.get())); // the flag is missing
}

void TestInfoPic::printoutHoldsDataButNotTheButton()
{
    auto ds = stone();
    TInfo_Pic window;
    window.Init2(m_picture, ds.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The button's rectangle in window coordinates, used to compare that area of the page with the
    // screen.
    const QRect button(window.sBitBtn1->mapTo(&window, QPoint(0, 0)), window.sBitBtn1->size());
    QVERIFY(!button.isEmpty());

    QImage page(window.size(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // The painter is scoped so it finishes before the page image is read.
        window.renderPrintout(painter, page.rect());
    }
    QVERIFY(window.sBitBtn1->isVisible()); // back on screen afterwards

    // The page is the window without its button: the picture and every data box as shown.
    const QImage withButton = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(page.size(), withButton.size());
    // The centre of the picture area shows the picture's fill colour, 40,40,40.
    QCOMPARE(page.pixelColor(window.Image1->geometry().center()), QColor(40, 40, 40));
    for (QWidget* box : std::initializer_list<QWidget*>{window.EdName, window.EdCountry, window.EdCompress}) {
        const QRect r = QRect(box->mapTo(&window, QPoint(0, 0)), box->size());
        QCOMPARE(page.copy(r), withButton.copy(r));
    }
    // Only the button's area differs from the screen grab, which shows the button is left off the
    // printout.
    QVERIFY(page.copy(button) != withButton.copy(button));

    // Printed through the "Print" button into a PDF: one page, and the window closes.
    const QString pdf = m_folder->file(QStringLiteral("print.pdf"));
    // Returning true accepts the print, and the PDF settings send the output to a file instead of
    // a printer.
    PrinterChoice::setChooser([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    // The window is created on the heap with WA_DeleteOnClose. The QPointer turns null once it is
    // deleted, so QTRY_VERIFY(!alive) waits for the print click to close it.
    auto* printed = new TInfo_Pic;
    printed->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TInfo_Pic> alive(printed);
    printed->Init2(m_picture, ds.get());
    printed->show();
    QVERIFY(QTest::qWaitForWindowExposed(printed));
    QTest::mouseClick(printed->sBitBtn1, Qt::LeftButton);
    QTRY_VERIFY(!alive);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Exactly one page object in the PDF, so the printout fits on a single page.
    QCOMPARE(bytes.count("/Type /Page\n"), 1);
}

void TestInfoPic::saveAs_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("jpeg") << "saved.jpg" << QByteArray("jpeg");
    QTest::newRow("png") << "saved.png" << QByteArray("png");
}

void TestInfoPic::saveAs()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, format);
    QString suggested;
    // Records the name the window suggests and returns the target path. The file extension, .jpg
    // or .png, decides the format checked below.
    FileDialogs::setSavePictureChooser([&](QWidget*, const QString& name) {
        suggested = name;
        return m_folder->file(file);
    });
    TInfo_Pic window;
    window.Init(m_picture, QStringLiteral("Nero Marquina"));
    QVERIFY(window.Saveas1Click());
    QCOMPARE(suggested, QStringLiteral("Nero Marquina"));
    QImageReader reader(m_folder->file(file));
    QCOMPARE(reader.format(), format);
    // The saved image keeps the picture's full 640x480 size.
    QCOMPARE(reader.size(), QSize(640, 480));

    // An empty path from the chooser counts as a cancel, and Saveas1Click then returns false.
    FileDialogs::setSavePictureChooser([](QWidget*, const QString&) { return QString(); });
    QVERIFY(!window.Saveas1Click()); // cancelled
}

void TestInfoPic::saveThatFailsIsReported()
{
    // Holds a reference so the list includes boxes shown later in this test.
    const QList<MessageBox::Shown>& boxes = m_world->boxes();
    // A folder that does not exist: nothing can be written there.
    const QString target = m_folder->file(QStringLiteral("no/such/folder/saved.jpg"));
    FileDialogs::setSavePictureChooser([&](QWidget*, const QString&) { return target; });
    TInfo_Pic window;
    window.Init(m_picture, QStringLiteral("Nero Marquina"));
    QVERIFY(!window.Saveas1Click());
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes[0].kind, MessageBox::Kind::Error);
    QVERIFY(boxes[0].text.contains(target));
    // A failed save leaves no file behind.
    QVERIFY(!QFileInfo::exists(target));
}

QTEST_MAIN(TestInfoPic)
#include "TestInfoPic.moc"
