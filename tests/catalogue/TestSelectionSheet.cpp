/*
 * Tests the selection sheet from layout arithmetic to finished output: how stones are split over
 * pages and placed in cards, how names and notes are wrapped, and what the written PDF holds when
 * read back with poppler's command-line tools. Helper functions build six sample stones with
 * generated pictures and shared options. SheetPainter and SheetWriter then write a PDF directly,
 * SheetJob writes one on its own thread, and TfrmSelectionSheet drives the same work from its
 * buttons. Each test gets fresh state from init: a test world, a temporary program folder with the
 * delivered data, and an output folder, which cleanup removes in reverse order. File, printer,
 * mail and preview choices are replaced through setter hooks, so the dialog runs without user
 * input.
 */
#include "LocalPortal.h"
#include "StoneWorld.h"
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "catalogue/PrinterChoice.h"
#include "catalogue/SheetJob.h"
#include "catalogue/SheetLayout.h"
#include "catalogue/SheetPainter.h"
#include "catalogue/SheetStone.h"
#include "catalogue/SheetWriter.h"
#include "catalogue/TfrmSelectionSheet.h"
#include "imbrel/ImageUtil.h"
#include "platform/Connectivity.h"
#include "platform/DataLocation.h"
#include "platform/DateText.h"
#include "platform/MailAttachment.h"
#include "ui/FileDialogs.h"
#include "ui/SharedState.h"

#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cmath>

namespace {

// A fixed date keeps the printed date, and with it the rendered first page compared with the
// reference picture, the same from run to run.
const QDate SheetDate(2026, 12, 14);
// Long enough that a bold 10-pixel font cannot hold it in two lines of 150, so the wrap test
// expects it cut.
const QString LongName =
    QStringLiteral("Absolute Black Premium Extra Polished Big Slab Selection From Karnataka Hills");

// Runs one of poppler's tools and gives its standard output.
QString poppler(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // A nonzero exit, or no finish within 60 seconds, yields a bracketed message holding the
    // tool's error output. The calling check then fails on missing text and prints what went
    // wrong.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<%1 failed: %2>").arg(tool, QString::fromLocal8Bit(process.readAllStandardError()));
    return QString::fromUtf8(process.readAllStandardOutput());
}

// pdftotext lays text out in columns; the words of one name may sit apart.
QString squeezed(QString text)
{
    // Drops every run of whitespace, so "Absolute Black" and "Absolute\nBlack" both compare as
    // "AbsoluteBlack". Both sides of each comparison must be squeezed.
    return text.remove(QRegularExpression(QStringLiteral("\\s+")));
}

// Six stones, the sixth without a picture; pictures of 320 × 240 written below folder.
QVector<SheetStone> sixStones(const QString& folder)
{
    // Each row gives the English and Chinese names, the catalogue kind and the base colour of the
    // stone's picture.
    const struct
    {
        const char* en;
        const char* cn;
        const char* catalog;
        QRgb colour;
    } rows[] = {
        {"Absolute Black", "印度黑", "Granite", qRgb(30, 30, 30)},
        {"Carrara White", "卡拉拉白", "Marble", qRgb(235, 235, 230)},
        {"Verde Ubatuba", "巴西绿", "Granite", qRgb(40, 90, 50)},
        {"Rosso Levanto", "紫罗红", "Marble", qRgb(140, 40, 50)},
        {"Crema Marfil", "西班牙米黄", "Marble", qRgb(220, 200, 160)},
        {"Emperador Dark", "深啡网", "Marble", qRgb(90, 60, 40)},
    };
    QVector<SheetStone> stones;
    int n = 0;
    for (const auto& row : rows) {
        SheetStone s;
        // Ids run from "1" to "6" in row order. n is also used below to vary the test values and
        // the picture's stripe.
        s.materialId = QString::number(++n);
        s.nameEn = QString::fromUtf8(row.en);
        s.nameCn = QString::fromUtf8(row.cn);
        s.countryEn = QStringLiteral("India");
        s.countryCn = QStringLiteral("印度");
        s.catalogEn = QString::fromUtf8(row.catalog);
        s.catalogCn = QStringLiteral("花岗石");
        s.colorEn = QStringLiteral("Black");
        s.colorCn = QStringLiteral("黑色");
        // The first two arguments change with n: for n = 1 they are 2.85 and 0.1, for n = 6 they
        // are 2.6 and 0.6, so each stone gets its own values and fitness.
        s.values = StoneTestValues::fromCatalogue(2.9 - n * 0.05, 0.1 * n, 1500, 150);
        s.fitness = StoneFitness::check(s.catalogEn, s.values);
        // Only the first five get a file. The sixth points at a name that is never written, and
        // the PDF test expects the built-in no-photo picture in its place.
        if (n < 6) {
            s.pictureFile = folder + QStringLiteral("/%1B.jpg").arg(n);
            QImage picture(320, 240, QImage::Format_RGB32);
            picture.fill(row.colour);
            QPainter p(&picture);
            // A lighter stripe 60 wide at x = 40·n (40 for the first stone, 200 for the fifth)
            // makes the pictures differ beyond their fill colour and stays inside the 320-pixel
            // width.
            p.fillRect(40 * n, 20, 60, 200, QColor(row.colour).lighter(160));
            p.end();
            // Saved as JPEG at quality 90. pdfimages later finds these by their 320 × 240 size.
            picture.save(s.pictureFile, "JPEG", 90);
        } else {
            s.pictureFile = folder + QStringLiteral("/missing.jpg");
        }
        stones << s;
    }
    return stones;
}

// Shared options for most tests: a title, client and note to look for in the output, the 2 × 3
// grid, and the fixed date. Callers change the arrangement or the suppliers flag where needed.
SheetOptions gridOptions(SheetLanguage language)
{
    SheetOptions options;
    options.title = QStringLiteral("Granites for the Harbour Hotel");
    options.client = QStringLiteral("Meridian Builders Ltd");
    options.note = QStringLiteral("Prices on request; samples can be sent within a week.");
    options.arrangement = SheetArrangement::Grid2x3;
    options.language = language;
    options.date = SheetDate;
    return options;
}

// Mean difference per channel (0..255) of two pictures of one size; -1 when the sizes differ.
double meanDifference(const QImage& a, const QImage& b)
{
    // Returning -1 lets the caller's check of difference >= 0 reject pages rendered at another
    // size.
    if (a.size() != b.size())
        return -1;
    // Both are converted to 32-bit RGB so the scan lines can be read as QRgb arrays, whatever
    // format the PNG loaded in.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    // The sum of absolute channel differences is divided by three times the pixel count. In a 1 ×
    // 1 image that is off by 12 in red only, the result is 12 / 3 = 4.
    return sum / (3.0 * x.width() * x.height());
}

} // namespace

// Qt Test runs the slots in declaration order, each one wrapped by init and cleanup. The _data
// slots feed rows to the test of the same name.
class TestSelectionSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void stonesPerPageAndPageCount_data();
    void stonesPerPageAndPageCount();
    void cardsStayInsideTheirPlace_data();
    void cardsStayInsideTheirPlace();
    void longNameWrapsToTwoLinesAtMost_data();
    void longNameWrapsToTwoLinesAtMost();
    void overlongNoteIsCutWithAnEllipsis();

    void pdfReadsBack_data();
    void pdfReadsBack();
    void pdfEmbedsTheChineseFont();
    void pdfHoldsEveryPictureAndTheNoPhotoOne();
    void firstPageLooksLikeTheReference();
    void cancelLeavesNoFile();
    void jobOnItsThreadCancelsAndFinishes();

    void suppliersFromThePortal();
    void suppliersLeftOutOffline();
    void readsCatalogueStonesInTheOrderGiven();
    void missingPicturesAreDownloadedFirst();

    void dialogSavesAndSends();
    void closingTheDialogWhileItWorksLeavesNoFile();
    void printerGetsTheSamePages();
    void previewShowsEveryPage();

private:
    // Writes the sheet under one fixed name in the output folder and returns that path. It returns
    // an empty string when the writer reports that nothing was written.
    QString writeSheet(const SheetOptions& options, const SheetTexts& texts, const QVector<SheetStone>& stones);

    // Created in init and reset in cleanup. Some tests reset m_folder early and use StoneWorld
    // instead.
    std::unique_ptr<TempProgramFolder> m_folder;
    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<QTemporaryDir> m_out;
};

void TestSelectionSheet::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_folder = std::make_unique<TempProgramFolder>();
    // The temporary program folder starts with a copy of the delivered data.
    m_folder->copyDeliveredData();
    m_out = std::make_unique<QTemporaryDir>();
    // LanguageFlag is a global, so it is reset here to keep one test's setting from reaching the
    // next.
    LanguageFlag = 0;
}

void TestSelectionSheet::cleanup()
{
    // Released in the reverse order of init: the output folder goes before the program folder and
    // the world.
    m_out.reset();
    m_folder.reset();
    m_world.reset();
}

QString TestSelectionSheet::writeSheet(const SheetOptions& options, const SheetTexts& texts,
                                       const QVector<SheetStone>& stones)
{
    const QString path = m_out->filePath(QStringLiteral("sheet.pdf"));
    const SheetPainter painter(options, texts, stones);
    const SheetWriter::Result result = SheetWriter::writePdf(path, painter);
    return result.written ? path : QString();
}

// ---------------------------------------------------------------- layout arithmetic

void TestSelectionSheet::stonesPerPageAndPageCount_data()
{
    // Each row gives the arrangement, the stone count, the expected stones per page, the page
    // count and the stones on the last page.
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<int>("stones");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("onLastPage");
    const int one = int(SheetArrangement::OnePerPage);
    const int grid = int(SheetArrangement::Grid2x3);
    // Zero stones still give one page, with zero stones on it.
    QTest::newRow("no stones, one per page: a page saying so") << one << 0 << 1 << 1 << 0;
    QTest::newRow("no stones, grid") << grid << 0 << 6 << 1 << 0;
    QTest::newRow("one stone, grid") << grid << 1 << 6 << 1 << 1;
    QTest::newRow("six stones fill one grid page") << grid << 6 << 6 << 1 << 6;
    QTest::newRow("seven stones start a second page") << grid << 7 << 6 << 2 << 1;
    // 200 / 6 is 33 full pages with 2 left over, so 34 pages with 2 stones on the last.
    QTest::newRow("two hundred on the grid") << grid << 200 << 6 << 34 << 2;
    QTest::newRow("six, one per page") << one << 6 << 1 << 6 << 1;
}

void TestSelectionSheet::stonesPerPageAndPageCount()
{
    QFETCH(int, arrangement);
    QFETCH(int, stones);
    QFETCH(int, perPage);
    QFETCH(int, pages);
    QFETCH(int, onLastPage);
    const SheetLayout layout(SheetArrangement(arrangement), QPageSize(QPageSize::A4).size(QPageSize::Point));
    QCOMPARE(layout.stonesPerPage(), perPage);
    QCOMPARE(layout.pageCount(stones), pages);
    QCOMPARE(layout.stonesOn(pages - 1, stones), onLastPage);
    // A page index one past the last holds no stones.
    QCOMPARE(layout.stonesOn(pages, stones), 0);
    // Every stone is on exactly one page.
    int placed = 0;
    for (int page = 0; page < pages; ++page) {
        // firstStoneOf must equal the running total, so pages neither skip nor repeat stones.
        QCOMPARE(layout.firstStoneOf(page), placed);
        placed += layout.stonesOn(page, stones);
    }
    QCOMPARE(placed, stones);
}

void TestSelectionSheet::cardsStayInsideTheirPlace_data()
{
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<int>("paper");
    QTest::newRow("grid, A4") << int(SheetArrangement::Grid2x3) << int(QPageSize::A4);
    QTest::newRow("grid, Letter") << int(SheetArrangement::Grid2x3) << int(QPageSize::Letter);
    QTest::newRow("one per page, A4") << int(SheetArrangement::OnePerPage) << int(QPageSize::A4);
    QTest::newRow("one per page, Letter") << int(SheetArrangement::OnePerPage) << int(QPageSize::Letter);
}

void TestSelectionSheet::cardsStayInsideTheirPlace()
{
    QFETCH(int, arrangement);
    QFETCH(int, paper);
    // Page sizes are taken in points, the unit in which the page rectangle is shrunk by
    // SheetLayout::Margin below.
    const QSizeF size = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
    const SheetLayout layout(SheetArrangement(arrangement), size);
    const QRectF page(QPointF(0, 0), size);
    // The printable area is the page less the margin on each side. Header and footer must fit
    // inside it.
    const QRectF printable =
        page.adjusted(SheetLayout::Margin, SheetLayout::Margin, -SheetLayout::Margin, -SheetLayout::Margin);
    QVERIFY(printable.contains(layout.headerRect()));
    QVERIFY(printable.contains(layout.footerRect()));
    // Content may not overlap the header or the footer.
    QVERIFY(!layout.contentRect().intersects(layout.headerRect()));
    QVERIFY(!layout.contentRect().intersects(layout.footerRect()));
    for (int slot = 0; slot < layout.stonesPerPage(); ++slot) {
        const QRectF card = layout.cardRect(slot);
        // (within the rounding of the sums that place the last row)
        QVERIFY2(layout.contentRect().adjusted(-1e-6, -1e-6, 1e-6, 1e-6).contains(card),
                 qPrintable(QString::number(slot)));
        QVERIFY(card.contains(layout.pictureRect(slot)));
        QVERIFY(card.contains(layout.textRect(slot)));
        // The texts start below the picture and keep room for several lines.
        QVERIFY(layout.textRect(slot).top() > layout.pictureRect(slot).bottom());
        // The minimum heights of 100 for text and 85 for the picture must hold on both papers and
        // in both arrangements.
        QVERIFY(layout.textRect(slot).height() > 100);
        QVERIFY(layout.pictureRect(slot).height() > 85);
        // Checks every later slot against this one, so no two cards overlap.
        for (int other = slot + 1; other < layout.stonesPerPage(); ++other)
            QVERIFY2(!card.intersects(layout.cardRect(other)),
                     qPrintable(QStringLiteral("%1, %2").arg(slot).arg(other)));
    }
    if (SheetArrangement(arrangement) == SheetArrangement::Grid2x3) {
        // Two across, three down: the second card beside the first, the third below it.
        QCOMPARE(layout.cardRect(1).top(), layout.cardRect(0).top());
        QVERIFY(layout.cardRect(1).left() > layout.cardRect(0).right());
        QCOMPARE(layout.cardRect(2).left(), layout.cardRect(0).left());
        QVERIFY(layout.cardRect(2).top() > layout.cardRect(0).bottom());
    }
}

void TestSelectionSheet::longNameWrapsToTwoLinesAtMost_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("cut");
    QTest::newRow("short") << QStringLiteral("Absolute Black") << 1 << false;
    QTest::newRow("two lines") << QStringLiteral("Absolute Black Premium Extra Polished") << 2 << false;
    QTest::newRow("longer than two lines") << LongName << 2 << true;
    QTest::newRow("Chinese, longer than two lines")
        << QStringLiteral("印度黑金沙花岗石特级抛光大板精选优质石材来自卡纳塔克邦山区的矿山") << 2 << true;
    // One word repeated three times has no break point, so the wrap must split inside the word and
    // still end with the ellipsis.
    QTest::newRow("one unbroken word") << QStringLiteral("Absoluteblackpremiumextrapolished").repeated(3) << 2 << true;
}

void TestSelectionSheet::longNameWrapsToTwoLinesAtMost()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(bool, cut);
    QFont font(SheetPainter::fontFamily());
    font.setPixelSize(10);
    font.setBold(true);
    const SheetLayout layout(SheetArrangement::Grid2x3, QPageSize(QPageSize::A4).size(QPageSize::Point));
    const qreal width = 150; // narrower than a grid card, so the rows above reach two lines
    // Guards the premise of the rows: a real grid card is wider than 150, so these wraps are
    // stricter than the sheet's own.
    QVERIFY(layout.textRect(0).width() > width);
    // The last argument caps the result at 2 lines.
    const QStringList wrapped = SheetLayout::wrap(name, font, width, 2);
    QCOMPARE(wrapped.size(), lines);
    const QFontMetricsF metrics(font);
    for (const QString& line : wrapped)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
    // U+2026 is the horizontal ellipsis. It must mark a cut exactly when the row expects one.
    QCOMPARE(wrapped.last().endsWith(QChar(0x2026)), cut);
    if (!cut)
        QCOMPARE(squeezed(wrapped.join(QString())), squeezed(name));
}

void TestSelectionSheet::overlongNoteIsCutWithAnEllipsis()
{
    QFont font(SheetPainter::fontFamily());
    font.setPixelSize(10);
    // Twelve repeats of a 43-character sentence give 516 characters, far more than two lines of
    // 400 can hold.
    const QString note = QStringLiteral("Please compare the samples under daylight. ").repeated(12);
    const QStringList lines = SheetLayout::wrap(note, font, 400, 2);
    QCOMPARE(lines.size(), 2);
    QVERIFY(lines.last().endsWith(QChar(0x2026)));
    QVERIFY(QFontMetricsF(font).horizontalAdvance(lines.last()) <= 400);
    // cut keeps to one line: a text wider than 100 ends with the ellipsis, and a short one comes
    // back unchanged.
    QCOMPARE(SheetLayout::cut(note, font, 100).endsWith(QChar(0x2026)), true);
    QCOMPARE(SheetLayout::cut(QStringLiteral("Short"), font, 100), QStringLiteral("Short"));
}

// ---------------------------------------------------------------- the PDF, read back

void TestSelectionSheet::pdfReadsBack_data()
{
    QTest::addColumn<int>("arrangement");
    QTest::addColumn<bool>("chineseTexts");
    // Footer texts expected for the page count. With six pages, the first and the last page are
    // checked.
    QTest::addColumn<QStringList>("pageTexts");
    const QStringList six{QStringLiteral("Page 1 of 6"), QStringLiteral("Page 6 of 6")};
    QTest::newRow("grid, English words") << int(SheetArrangement::Grid2x3) << false
                                         << QStringList{QStringLiteral("Page 1 of 1")};
    QTest::newRow("one per page, English words") << int(SheetArrangement::OnePerPage) << false << six;
    QTest::newRow("grid, Chinese words") << int(SheetArrangement::Grid2x3) << true
                                         << QStringList{QStringLiteral("第 1 页，共 1 页")};
    QTest::newRow("one per page, Chinese words")
        << int(SheetArrangement::OnePerPage) << true
        << QStringList{QStringLiteral("第 1 页，共 6 页"), QStringLiteral("第 6 页，共 6 页")};
}

void TestSelectionSheet::pdfReadsBack()
{
    QFETCH(int, arrangement);
    QFETCH(bool, chineseTexts);
    QFETCH(QStringList, pageTexts);
    // Both languages are chosen, so each stone's English and Chinese names should be printed
    // whichever words file is used.
    SheetOptions options = gridOptions(SheetLanguage::Both);
    options.arrangement = SheetArrangement(arrangement);
    const QVector<SheetStone> stones = sixStones(m_out->path());
    // load(chineseTexts) picks the words file, and the flag it reports must match the one asked
    // for.
    const SheetTexts texts = SheetTexts::load(chineseTexts);
    QCOMPARE(texts.chinese, chineseTexts);
    const QString pdf = writeSheet(options, texts, stones);
    QVERIFY(!pdf.isEmpty());
    // UTF-8 output keeps the Chinese names comparable. The "-" sends the text to standard output.
    const QString text = squeezed(poppler(QStringLiteral("pdftotext"),
                                          {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")}));
    for (const SheetStone& stone : stones) {
        QVERIFY2(text.contains(squeezed(stone.nameEn)), qPrintable(stone.nameEn));
        QVERIFY2(text.contains(squeezed(stone.nameCn)), qPrintable(stone.nameCn));
    }
    for (const QString& page : pageTexts)
        QVERIFY2(text.contains(squeezed(page)), qPrintable(page + QStringLiteral(" in ") + text.left(400)));
    // DateText is given 1 with the Chinese words and 0 with the English ones, following the words
    // file.
    QVERIFY(text.contains(squeezed(DateText(chineseTexts ? 1 : 0).format(SheetDate))));
    QVERIFY(text.contains(squeezed(options.client)));
    // The words come from the sheet's language file.
    QVERIFY(text.contains(squeezed(chineseTexts ? QStringLiteral("产地：") : QStringLiteral("Origin:"))));
    // The main verdict of each stone.
    QVERIFY(text.contains(squeezed(stones[0].fitness.lines(chineseTexts).value(0)).left(12)));
}

void TestSelectionSheet::pdfEmbedsTheChineseFont()
{
    const QString pdf =
        writeSheet(gridOptions(SheetLanguage::Chinese), SheetTexts::load(true), sixStones(m_out->path()));
    QVERIFY(!pdf.isEmpty());
    // pdffonts prints one row per font. Rows naming the Chinese font are picked by either spelling
    // of its name.
    const QStringList lines = poppler(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'));
    bool embedded = false;
    for (const QString& line : lines) {
        // name type encoding emb sub uni object ID
        if (line.contains(QStringLiteral("WenQuanYi"), Qt::CaseInsensitive) ||
            line.contains(QStringLiteral("MicroHei"), Qt::CaseInsensitive)) {
            const QStringList columns = line.simplified().split(QLatin1Char(' '));
            // Any such row with a column reading "yes" is enough to pass.
            embedded = embedded || columns.contains(QStringLiteral("yes"));
        }
    }
    QVERIFY2(embedded, qPrintable(lines.join(u'\n')));
}

void TestSelectionSheet::pdfHoldsEveryPictureAndTheNoPhotoOne()
{
    const QVector<SheetStone> stones = sixStones(m_out->path());
    const QString pdf = writeSheet(gridOptions(SheetLanguage::English), SheetTexts::load(false), stones);
    QVERIFY(!pdf.isEmpty());
    // page num type width height ...: the stones' pictures at their own size, the sixth the no-photo picture's.
    const QImage noPhoto = QImage::fromData(ImageUtil::BuiltInNoPhoto().data, "JPEG");
    QVERIFY(!noPhoto.isNull());
    int stonePictures = 0;
    int noPhotos = 0;
    const QStringList lines = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}).split(u'\n');
    for (const QString& line : lines) {
        const QStringList c = line.simplified().split(QLatin1Char(' '));
        // Skips the header, the separator and blank lines, none of which has a third column
        // reading "image".
        if (c.size() < 5 || c[2] != QLatin1String("image"))
            continue;
        if (c[3] == QLatin1String("320") && c[4] == QLatin1String("240"))
            ++stonePictures;
        else if (c[3].toInt() == noPhoto.width() && c[4].toInt() == noPhoto.height())
            ++noPhotos;
    }
    // Five generated pictures, and one no-photo picture for the sixth stone.
    QCOMPARE(stonePictures, 5);
    QCOMPARE(noPhotos, 1);
}

void TestSelectionSheet::firstPageLooksLikeTheReference()
{
    const QString pdf = writeSheet(gridOptions(SheetLanguage::Both), SheetTexts::load(false), sixStones(m_out->path()));
    QVERIFY(!pdf.isEmpty());
    const QString prefix = m_out->filePath(QStringLiteral("page"));
    // Renders page 1 only, at 40 dpi, into one PNG named prefix.png because of -singlefile.
    poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"),
                                         QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                         QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, prefix});
    const QImage page(prefix + QStringLiteral(".png"));
    QVERIFY(!page.isNull());
    const QString referenceFile = QStringLiteral(VARNELLE_SHEET_REFERENCE);
    // With this variable set, the current rendering becomes the new reference before the
    // comparison, so that run compares the page with itself.
    if (qEnvironmentVariableIsSet("VARNELLE_SHEET_REFERENCE_UPDATE"))
        page.save(referenceFile);
    const QImage reference(referenceFile);
    QVERIFY2(!reference.isNull(), qPrintable(referenceFile));
    const double difference = meanDifference(page, reference);
    // A mean under 4 per channel allows for small rendering differences.
    QVERIFY2(difference >= 0 && difference < 4.0, qPrintable(QString::number(difference)));
    // The tolerance still sees a sheet that lost its pictures.
    const QString blank = writeSheet(gridOptions(SheetLanguage::Both), SheetTexts::load(false), {});
    poppler(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-singlefile"),
                                         QStringLiteral("-png"), blank, prefix + QStringLiteral("-blank")});
    QVERIFY(meanDifference(QImage(prefix + QStringLiteral("-blank.png")), reference) > 4.0);
}

void TestSelectionSheet::cancelLeavesNoFile()
{
    SheetOptions options = gridOptions(SheetLanguage::English);
    // One stone per page gives six pages, so the callback sees a total of 6 and can cancel partway
    // through.
    options.arrangement = SheetArrangement::OnePerPage;
    const SheetPainter painter(options, SheetTexts::load(false), sixStones(m_out->path()));
    const QString path = m_out->filePath(QStringLiteral("cancelled.pdf"));
    std::atomic_bool cancel{false};
    int pagesSeen = 0;
    // The callback gets the pages done and the total. Setting the flag at 2 must stop the writer
    // before a third page is reported.
    SheetWriter::Result result = SheetWriter::writePdf(path, painter, &cancel, [&](int done, int total) {
        QCOMPARE(total, 6);
        pagesSeen = done;
        if (done == 2)
            cancel = true;
    });
    QVERIFY(result.cancelled);
    QVERIFY(!result.written);
    QCOMPARE(pagesSeen, 2);
    QVERIFY(!QFileInfo::exists(path));
    // No file whose name starts with "cancelled" is left in the folder at all.
    QCOMPARE(QDir(m_out->path()).entryList({QStringLiteral("cancelled*")}, QDir::Files).size(), 0);

    // An older sheet of that name stays as it was.
    {
        // A file of the same name is written first, to check that a cancelled write leaves it
        // untouched.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("older sheet");
    }
    // Cleared so that the second run stops through its own callback at page 3.
    cancel = false;
    result = SheetWriter::writePdf(path, painter, &cancel, [&](int done, int) {
        if (done == 3)
            cancel = true;
    });
    QVERIFY(result.cancelled);
    QFile old(path);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("older sheet"));
}

void TestSelectionSheet::jobOnItsThreadCancelsAndFinishes()
{
    QVector<SheetStone> many;
    const QVector<SheetStone> six = sixStones(m_out->path());
    // 200 copies cycling through the six stones. With one stone per page that makes 200 pages,
    // long enough to cancel in the middle.
    for (int i = 0; i < 200; ++i)
        many << six[i % 6];
    SheetOptions options = gridOptions(SheetLanguage::Both);
    options.arrangement = SheetArrangement::OnePerPage;

    const QString cancelled = m_out->filePath(QStringLiteral("two-hundred.pdf"));
    {
        // The last constructor argument is false, so the job is not asked to download pictures, as
        // the offline run in a later test shows.
        SheetJob job(options, SheetTexts::load(false), many, cancelled, false);
        QSignalSpy progress(&job, &SheetJob::progress);
        job.start();
        // The main thread stays free while the job runs: its progress arrives here.
        QTRY_VERIFY_WITH_TIMEOUT(progress.count() >= 3, 20000);
        job.cancel();
        // wait must see the thread finish within 10 seconds of the cancel.
        QVERIFY(job.wait(10000));
        QVERIFY(job.result().cancelled);
        QVERIFY(!job.result().written);
        // The last progress signal comes from the page step, and its third argument equals 200.
        QCOMPARE(progress.last().at(0).value<SheetJob::Step>(), SheetJob::Step::Pages);
        QCOMPARE(progress.last().at(2).toInt(), 200);
    }
    // Checked after the job is destroyed at the end of its block.
    QVERIFY(!QFileInfo::exists(cancelled));

    const QString written = m_out->filePath(QStringLiteral("twelve.pdf"));
    // Twelve stones, one per page, must give a finished file of 12 pages.
    SheetJob job(options, SheetTexts::load(false), many.mid(0, 12), written, false);
    job.start();
    QVERIFY(job.wait(60000));
    QVERIFY(job.result().written);
    QVERIFY(poppler(QStringLiteral("pdfinfo"), {written}).contains(QRegularExpression(QStringLiteral("Pages:\\s+12"))));
}

// ---------------------------------------------------------------- stones and suppliers

void TestSelectionSheet::suppliersFromThePortal()
{
    // The temporary program folder is released before StoneWorld starts and the catalogue is read.
    m_folder.reset();
    StoneWorld world;
    QVERIFY(world.started());
    QVector<SheetStone> stones = SheetStone::readCatalogue({QStringLiteral("1"), QStringLiteral("3")});
    QCOMPARE(stones.size(), 2);
    std::atomic_bool cancel{false};
    QList<int> progress;
    // One progress call per stone, counting up to 2.
    SheetWriter::fetchSuppliers(stones, &cancel, [&](int done, int) { progress << done; });
    QCOMPARE(progress, (QList<int>{1, 2}));
    for (const SheetStone& stone : std::as_const(stones)) {
        QVERIFY(stone.suppliersAsked);
        QVERIFY(!stone.suppliers.isEmpty());
        // Each stone gets at least one supplier and no more than SuppliersPerStone.
        QVERIFY(stone.suppliers.size() <= SheetWriter::SuppliersPerStone);
    }
    SheetOptions options = gridOptions(SheetLanguage::English);
    options.suppliers = true;
    const QString pdf = writeSheet(options, SheetTexts::load(false), stones);
    const QString text = squeezed(poppler(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    // The first 12 characters of the first supplier are enough to find it in the squeezed text.
    QVERIFY(text.contains(squeezed(stones[0].suppliers.first().left(12))));
    // Squeezed text has no spaces, so the offline wording is sought as one word.
    QVERIFY(!text.contains(QStringLiteral("Suppliersleftout")));
}

void TestSelectionSheet::suppliersLeftOutOffline()
{
    // The program folder's portal is a closed port.
    QVector<SheetStone> stones = sixStones(m_out->path()).mid(0, 2);
    std::atomic_bool cancel{false};
    // No progress callback is passed here.
    SheetWriter::fetchSuppliers(stones, &cancel);
    // With the portal unreachable, the stones stay marked as not asked and get no suppliers.
    QVERIFY(!stones[0].suppliersAsked);
    QVERIFY(stones[0].suppliers.isEmpty());
    SheetOptions options = gridOptions(SheetLanguage::English);
    options.suppliers = true;
    const QString text = squeezed(poppler(QStringLiteral("pdftotext"),
                                          {writeSheet(options, SheetTexts::load(false), stones), QStringLiteral("-")}));
    // The words file's offline text must appear in place of supplier names.
    QVERIFY2(text.contains(squeezed(SheetTexts::load(false).suppliersOffline)), qPrintable(text));
    // Not asked for: no word about suppliers at all.
    options.suppliers = false;
    const QString without = squeezed(poppler(
        QStringLiteral("pdftotext"), {writeSheet(options, SheetTexts::load(false), stones), QStringLiteral("-")}));
    QVERIFY(!without.contains(QStringLiteral("Supplier")));
}

void TestSelectionSheet::readsCatalogueStonesInTheOrderGiven()
{
    m_folder.reset();
    StoneWorld world;
    QVERIFY(world.started());
    const QVector<SheetStone> stones =
        SheetStone::readCatalogue({QStringLiteral("10"), QStringLiteral("999"), QStringLiteral("2")});
    QCOMPARE(stones.size(), 2);
    QCOMPARE(stones[0].nameEn, QStringLiteral("Emperador Dark"));
    QCOMPARE(stones[0].nameCn, QStringLiteral("深啡网"));
    QCOMPARE(stones[1].nameEn, QStringLiteral("Black Galaxy"));
    // The picture path ends in picture/2B.jpg: the id followed by B.
    QVERIFY(stones[1].pictureFile.endsWith(QStringLiteral("picture/2B.jpg")));
    // Fitness is filled in as the stones are read, so its kind is not empty.
    QVERIFY(!stones[1].fitness.kind.isEmpty());
}

void TestSelectionSheet::missingPicturesAreDownloadedFirst()
{
    // A local portal on the program folder serves the picture published below.
    LocalPortal portal(*m_folder);
    QVERIFY(portal.started());
    QImage picture(400, 300, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        // A 400 × 300 JPEG, a size unlike the 320 × 240 test pictures, so that pdfimages can tell
        // it apart.
        picture.save(&buffer, "JPEG");
    }
    QVERIFY(portal.publish(QStringLiteral("Picture/Stone/21B.jpg"), jpeg));
    QVector<SheetStone> stones = sixStones(m_out->path()).mid(0, 3);
    // Both pictures are pointed into the cache folder, where the count below shows that neither
    // exists yet.
    const QString cache = DataLocation::cacheFolder(QStringLiteral("picture/"));
    stones[0].pictureAddress = QStringLiteral("Picture/Stone/21B.jpg");
    stones[0].pictureFile = cache + QStringLiteral("21B.jpg");
    stones[1].pictureAddress = QStringLiteral("Picture/Stone/22B.jpg"); // the portal has none
    stones[1].pictureFile = cache + QStringLiteral("22B.jpg");
    // Stones 0 and 1 lack files, while stone 2 keeps its generated picture.
    QCOMPARE(SheetWriter::missingPictures(stones), 2);

    SheetJob job(gridOptions(SheetLanguage::English), SheetTexts::load(false), stones,
                 m_out->filePath(QStringLiteral("downloaded.pdf")), true);
    QSignalSpy progress(&job, &SheetJob::progress);
    job.start();
    QVERIFY(job.wait(60000));
    QVERIFY(job.result().written);
    QVERIFY(QFileInfo::exists(stones[0].pictureFile));
    QVERIFY(!QFileInfo::exists(stones[1].pictureFile));
    // The 22B file is still missing because the portal had nothing to give.
    QCOMPARE(SheetWriter::missingPictures(stones), 1);
    QVERIFY(!progress.isEmpty());
    // The download is reported before any page, as the first progress step.
    QCOMPARE(progress.first().at(0).value<SheetJob::Step>(), SheetJob::Step::Pictures);
    // The downloaded picture at its size, the one the portal lacked as the no-photo picture.
    const QImage noPhoto = QImage::fromData(ImageUtil::BuiltInNoPhoto().data, "JPEG");
    const QString list = poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), job.path()});
    QVERIFY2(list.contains(QRegularExpression(QStringLiteral("image\\s+400\\s+300"))), qPrintable(list));
    QVERIFY2(list.contains(
                 QRegularExpression(QStringLiteral("image\\s+%1\\s+%2").arg(noPhoto.width()).arg(noPhoto.height()))),
             qPrintable(list));

    // Offline nothing is asked of the portal.
    QFile::remove(stones[0].pictureFile);
    SheetJob offline(gridOptions(SheetLanguage::English), SheetTexts::load(false), stones,
                     m_out->filePath(QStringLiteral("offline.pdf")), false);
    offline.start();
    QVERIFY(offline.wait(60000));
    QVERIFY(offline.result().written);
    QVERIFY(!QFileInfo::exists(stones[0].pictureFile));
}

// ---------------------------------------------------------------- the dialog

void TestSelectionSheet::dialogSavesAndSends()
{
    m_world->setConnected(false);
    // The dialog's widgets, such as edtClient and btnSave, are reached directly to drive it the
    // way a user would.
    TfrmSelectionSheet dialog;
    dialog.setStones(sixStones(m_out->path()));
    dialog.show();
    dialog.edtClient->setText(QStringLiteral("Meridian Builders Ltd"));
    dialog.memNote->setPlainText(QStringLiteral("Samples next week."));
    dialog.cbbLanguage->setCurrentIndex(dialog.cbbLanguage->findData(int(SheetLanguage::Both)));
    const QString saved = m_out->filePath(QStringLiteral("chosen"));
    // The save chooser replaces the file dialog. It returns a name without an extension, and only
    // when the suggested name includes the client.
    FileDialogs::setSavePdfChooser([&](QWidget*, const QString& suggested) {
        // The suggestion names the client.
        return suggested.contains(QStringLiteral("Meridian Builders Ltd")) ? saved : QString();
    });
    dialog.btnSave->click();
    // The work runs in the background: right after the click the dialog is busy, and Save stays
    // disabled until the work ends.
    QVERIFY(dialog.isWorking());
    QVERIFY(!dialog.btnSave->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWorking(), 30000);
    // ".pdf" is added to the chosen name, so "chosen" becomes "chosen.pdf".
    QVERIFY(QFileInfo::exists(saved + QStringLiteral(".pdf")));
    QVERIFY(dialog.btnSave->isEnabled());
    const QString text =
        squeezed(poppler(QStringLiteral("pdftotext"), {saved + QStringLiteral(".pdf"), QStringLiteral("-")}));
    QVERIFY(text.contains(QStringLiteral("MeridianBuildersLtd")));
    QVERIFY(text.contains(QStringLiteral("印度黑")));

    // Send: the mail program is started with the sheet attached, by an argument list.
    const QString bin = m_out->filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    // A do-nothing xdg-email script, executable by its owner, is put first on PATH so that the
    // dialog finds a mail program.
    QFile helper(bin + QStringLiteral("/xdg-email"));
    QVERIFY(helper.open(QIODevice::WriteOnly));
    helper.write("#!/bin/sh\nexit 0\n");
    helper.close();
    helper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + path);
    QList<MailAttachment::Command> started;
    // The starter hook records the command and reports success without starting anything.
    MailAttachment::setStarter([&](const MailAttachment::Command& c) {
        started << c;
        return true;
    });
    // A title with a semicolon, quotes and a dollar sign must reach the program as one unchanged
    // argument, not through a shell.
    dialog.edtTitle->setText(QStringLiteral("Granites; rm -rf \"$HOME\""));
    dialog.btnSend->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWorking(), 30000);
    // PATH is restored once the send has finished.
    qputenv("PATH", path);
    QCOMPARE(started.size(), 1);
    QCOMPARE(QFileInfo(started[0].program).fileName(), QStringLiteral("xdg-email"));
    // Exactly four arguments: the subject flag, the title, the attach flag and the sheet's path.
    QCOMPARE(started[0].arguments.size(), 4);
    QCOMPARE(started[0].arguments[0], QStringLiteral("--subject"));
    QCOMPARE(started[0].arguments[1], QStringLiteral("Granites; rm -rf \"$HOME\""));
    QCOMPARE(started[0].arguments[2], QStringLiteral("--attach"));
    QVERIFY(QFileInfo::exists(started[0].arguments[3]));
    QVERIFY(started[0].arguments[3].endsWith(QStringLiteral(".pdf")));

    // Without a mail program the folder with the sheet is opened.
    qputenv("PATH", m_out->filePath(QStringLiteral("nothing")).toLocal8Bit());
    dialog.btnSend->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWorking(), 30000);
    qputenv("PATH", path);
    // Still one command: the starter is not called this time.
    QCOMPARE(started.size(), 1);
    QCOMPARE(m_world->openedUrls().size(), 1);
    QVERIFY(m_world->openedUrls().first().startsWith(QStringLiteral("file://")));
    // The opened address is a file URL of a folder ending in Sheets.
    QVERIFY(m_world->openedUrls().first().endsWith(QStringLiteral("Sheets")));
}

void TestSelectionSheet::closingTheDialogWhileItWorksLeavesNoFile()
{
    m_world->setConnected(false);
    QVector<SheetStone> many;
    const QVector<SheetStone> six = sixStones(m_out->path());
    for (int i = 0; i < 200; ++i)
        many << six[i % 6];
    // Created on the heap with delete-on-close. The QPointer turns null once the dialog is gone.
    auto* dialog = new TfrmSelectionSheet;
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<TfrmSelectionSheet> alive(dialog);
    dialog->setStones(many);
    // One stone per page for 200 stones keeps the job running long enough to close the dialog
    // midway.
    dialog->cbbLayout->setCurrentIndex(dialog->cbbLayout->findData(int(SheetArrangement::OnePerPage)));
    dialog->show();
    const QString path = m_out->filePath(QStringLiteral("closed.pdf"));
    FileDialogs::setSavePdfChooser([&](QWidget*, const QString&) { return path; });
    dialog->btnSave->click();
    // A progress value above zero shows the work has begun before the close.
    QTRY_VERIFY(dialog->pbSheet->value() > 0);
    dialog->close();
    // Waits for the dialog's deletion to take effect.
    QTRY_VERIFY(alive.isNull());
    QVERIFY(!QFileInfo::exists(path));
    // The world records no boxes during the close.
    QVERIFY(m_world->boxes().isEmpty());

    // Cancel keeps the window and says nothing was written.
    TfrmSelectionSheet kept;
    kept.setStones(many);
    kept.cbbLayout->setCurrentIndex(kept.cbbLayout->findData(int(SheetArrangement::OnePerPage)));
    kept.show();
    // The save chooser set above still returns the same path.
    kept.btnSave->click();
    QTRY_VERIFY(kept.pbSheet->value() > 0);
    kept.btnCancel->click();
    QTRY_VERIFY(!kept.isWorking());
    // Cancel ends the work but leaves the window open.
    QVERIFY(kept.isVisible());
    QVERIFY(!QFileInfo::exists(path));
}

void TestSelectionSheet::printerGetsTheSamePages()
{
    m_world->setConnected(false);
    TfrmSelectionSheet dialog;
    dialog.setStones(sixStones(m_out->path()));
    dialog.cbbLayout->setCurrentIndex(dialog.cbbLayout->findData(int(SheetArrangement::OnePerPage)));
    dialog.cbbLanguage->setCurrentIndex(dialog.cbbLanguage->findData(int(SheetLanguage::Chinese)));
    dialog.show();
    const QString printed = m_out->filePath(QStringLiteral("printed.pdf"));
    int asked = 0;
    // The chooser replaces the print dialog: it counts its calls and sends the output to a PDF
    // file.
    PrinterChoice::setChooser([&](QPrinter& printer, QWidget*) {
        ++asked;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    dialog.btnPrint->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog.isWorking(), 30000);
    // An empty chooser is set back once printing has finished.
    PrinterChoice::setChooser({});
    QCOMPARE(asked, 1);
    // Six pages, one per stone, as with the PDF writer.
    QVERIFY(poppler(QStringLiteral("pdfinfo"), {printed}).contains(QRegularExpression(QStringLiteral("Pages:\\s+6"))));
    const QString text = squeezed(poppler(QStringLiteral("pdftotext"), {printed, QStringLiteral("-")}));
    QVERIFY(text.contains(QStringLiteral("紫罗红")));
    QVERIFY(text.contains(squeezed(QStringLiteral("第 6 页，共 6 页"))));
    // The printer's page is the sheet's paper.
    QVERIFY(poppler(QStringLiteral("pdfinfo"), {printed}).contains(QStringLiteral("(A4)")));
}

void TestSelectionSheet::previewShowsEveryPage()
{
    m_world->setConnected(false);
    TfrmSelectionSheet dialog;
    dialog.setStones(sixStones(m_out->path()));
    dialog.cbbLayout->setCurrentIndex(dialog.cbbLayout->findData(int(SheetArrangement::OnePerPage)));
    dialog.show();
    // The preview is modal: it is read and closed from a timer inside its own loop.
    int pages = -1;
    QTimer poll;
    poll.setInterval(50);
    // Runs inside the preview's own loop. It finds the preview by object name and waits until it
    // is visible with pages, then records the count and rejects it.
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* preview = dialog.findChild<QPrintPreviewDialog*>(QStringLiteral("SheetPreview"));
        auto* widget = preview ? preview->findChild<QPrintPreviewWidget*>() : nullptr;
        if (!widget || !preview->isVisible() || widget->pageCount() == 0)
            return;
        pages = widget->pageCount();
        preview->reject();
    });
    poll.start();
    dialog.btnPreview->click();
    // pages stays -1 until the timer has read the preview.
    QTRY_VERIFY_WITH_TIMEOUT(pages >= 0, 30000);
    QTRY_VERIFY(!dialog.isWorking());
    QCOMPARE(pages, 6);
}

// Builds the main function that creates the application object and runs every slot.
QTEST_MAIN(TestSelectionSheet)
#include "TestSelectionSheet.moc"
