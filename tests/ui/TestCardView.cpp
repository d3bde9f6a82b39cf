/*
 * Exercises CardView, a widget that draws one card per record of a ClientDataSet, each card built
 * from a stack of rows bound to fields. Two helpers build a small stone catalogue page and arrange
 * its rows the way the catalogue does. Each case then drives the view through its data set, the
 * mouse, the keyboard or its size, and checks the result through cardRect, hitTest, shownText and
 * the cellCentre probe. After changing row fields directly, the cases call rowsChanged so that the
 * cards are laid out again. Cases that click or read pixels first show the window and wait until
 * it is exposed.
 */
#include "CardViewProbe.h"

#include "platform/ClientDataSet.h"
#include "ui/CardView.h"

#include <QBuffer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Encodes a single-colour image as JPEG bytes at quality 95, the form a Graphic field holds. A
// flat colour survives compression closely enough for the pixel checks to compare it within a
// tolerance.
QByteArray jpeg(const QColor& colour, QSize size = QSize(120, 90))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// A page of stones as the catalogue shows it.
std::unique_ptr<ClientDataSet> stonePage(int count)
{
    // Field positions matter, because setValue and setValueAt address fields by index: 0 is the
    // name, 1 the country text, 2 Selected, 3 the picture and 4 the flag.
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("MaterialName_1"), FieldType::String);
    ds->addField(QStringLiteral("CountryName_en_2"), FieldType::String);
    ds->addField(QStringLiteral("Selected"), FieldType::Integer);
    ds->addField(QStringLiteral("Pic_Pic"), FieldType::Graphic);
    ds->addField(QStringLiteral("CountryID_Pic"), FieldType::Graphic);
    ds->createDataSet();
    for (int i = 0; i < count; ++i) {
        ds->append();
        ds->setValue(0, QStringLiteral("Stone %1").arg(i + 1));
        ds->setValue(1, QStringLiteral("Italy -  Marble"));
        // Every record starts unticked, so each tick case can see a single change.
        ds->setValue(2, 0);
        ds->post();
    }
    // mergeChangeLog folds the appended records into the base data so they are not held as pending
    // changes. first leaves the cursor on recNo 1, which is the view's record 0.
    ds->mergeChangeLog();
    ds->first();
    return ds;
}

// The catalogue's card: picture left (11 lines), then name, tick box and flag on one line, country text.
void arrangeCatalogueCard(CardView& view)
{
    // Rows start in creation order: name, country, Selected, picture, flag.
    view.createRow(QStringLiteral("MaterialName_1"), CardRow::Kind::Text);
    view.createRow(QStringLiteral("CountryName_en_2"), CardRow::Kind::Text);
    CardRow* selected = view.createRow(QStringLiteral("Selected"), CardRow::Kind::CheckBox);
    selected->editable = true;
    CardRow* pic = view.createRow(QStringLiteral("Pic_Pic"), CardRow::Kind::Picture);
    CardRow* flag = view.createRow(QStringLiteral("CountryID_Pic"), CardRow::Kind::Picture);
    // Traced: moving the picture to 0 gives picture, name, country, Selected, flag. Moving the
    // flag to 2 gives picture, name, flag, country, Selected. Moving Selected to 2 then gives
    // picture, name, Selected, flag, country, which is the order catalogueCardLayout checks.
    view.moveRow(pic, 0);
    view.moveRow(flag, 2);
    // Together with the 40 set for Selected, this fixed width is what catalogueCardLayout relies
    // on to find the tick box and the flag on one line.
    flag->width = 20;
    view.moveRow(selected, 2);
    selected->width = 40;
    // Row 0 is now the picture, so it spans 11 lines. Row 1, the name, begins a layer, and the
    // layout check expects every later row beside the picture column.
    view.row(0)->lineCount = 11;
    view.row(1)->beginsLayer = true;
    for (int i = 0; i < view.rowCount(); ++i)
        view.row(i)->captionVisible = false;
    view.rowsChanged();
}

} // namespace

// Qt Test runs each private slot as a case; a slot ending in _data supplies the rows for the slot
// of the same name.
class TestCardView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void followsTheDataSet();
    void rowOrderAndNames();
    void catalogueCardLayout();
    void hiddenRowTakesNoPlace();
    void clickFocusesAndMovesCursor();
    void tickBoxToggles();
    void keyboardNavigationAndEditKeys();
    void picturesAreDrawnAndReplaced();
    void picturesFitTheirCell();
    void emptyText();
    void buttonRowAndDoubleClicks();
    void moreCardsAcrossWhenWider_data();
    void moreCardsAcrossWhenWider();
    void restOfLineStandsBesideItsFlag();
};

// The view reads its record count from the data set. Appending and posting adds a card, emptying
// leaves no cards and a focus of -1, and a null data set counts as empty.
void TestCardView::followsTheDataSet()
{
    auto ds = stonePage(3);
    CardView view;
    view.resize(600, 400);
    view.setDataSet(ds.get());
    QCOMPARE(view.recordCount(), 3);
    QCOMPARE(view.focusedRecord(), 0);
    ds->append();
    ds->setValue(0, QStringLiteral("Stone 4"));
    ds->post();
    QCOMPARE(view.recordCount(), 4);
    ds->emptyDataSet();
    QCOMPARE(view.recordCount(), 0);
    QCOMPARE(view.focusedRecord(), -1);
    view.setDataSet(nullptr);
    QCOMPARE(view.recordCount(), 0);
}

// rowByName looks a row up by its QObject name. rowByField finds field "B" when given "b", so the
// field lookup ignores letter case.
void TestCardView::rowOrderAndNames()
{
    CardView view;
    CardRow* a = view.createRow(QStringLiteral("A"), CardRow::Kind::Text);
    CardRow* b = view.createRow(QStringLiteral("B"), CardRow::Kind::Text);
    CardRow* c = view.createRow(QStringLiteral("C"), CardRow::Kind::Picture);
    c->setObjectName(QStringLiteral("CardView_Search_C"));
    view.moveRow(c, 0);
    QCOMPARE(view.row(0), c);
    QCOMPARE(view.row(1), a);
    // After c moved to 0 the order is c, a, b; an index past the end puts a last, giving c, b, a.
    view.moveRow(a, 99); // past the end: last
    QCOMPARE(view.row(2), a);
    QCOMPARE(view.rowIndex(b), 1);
    QCOMPARE(view.rowByName(QStringLiteral("CardView_Search_C")), c);
    QCOMPARE(view.rowByField(QStringLiteral("b")), b);
    view.clearRows();
    QCOMPARE(view.rowCount(), 0);
}

void TestCardView::catalogueCardLayout()
{
    auto ds = stonePage(4);
    CardView view;
    view.resize(640, 480);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    QCOMPARE(view.row(0)->fieldName, QStringLiteral("Pic_Pic"));
    QCOMPARE(view.row(2)->fieldName, QStringLiteral("Selected"));
    QCOMPARE(view.row(3)->fieldName, QStringLiteral("CountryID_Pic"));

    const QPoint picture = cellCentre(view, 0, QStringLiteral("Pic_Pic"));
    const QPoint name = cellCentre(view, 0, QStringLiteral("MaterialName_1"));
    const QPoint tick = cellCentre(view, 0, QStringLiteral("Selected"));
    const QPoint flag = cellCentre(view, 0, QStringLiteral("CountryID_Pic"));
    const QPoint country = cellCentre(view, 0, QStringLiteral("CountryName_en_2"));
    // cellCentre gives a negative x for a row that has no cell on the card, so this checks that
    // every row is shown.
    for (const QPoint& p : {picture, name, tick, flag, country})
        QVERIFY(p.x() >= 0);
    // The picture column is on the left, the other rows beside it.
    QVERIFY(picture.x() < name.x());
    QVERIFY(picture.x() < tick.x());
    // Tick box and flag (fixed widths) share a line, between the name and the country.
    QVERIFY(qAbs(tick.y() - flag.y()) <= 2);
    QVERIFY(tick.x() < flag.x());
    QVERIFY(name.y() < tick.y());
    QVERIFY(tick.y() < country.y());
    // The picture spans eleven lines.
    QVERIFY(view.cardRect(0).height() >= 11 * view.lineHeight());
    // Cards stretch to fill the width: several per line, none narrower than the card width.
    QVERIFY(view.cardRect(1).top() == view.cardRect(0).top());
    QVERIFY(view.cardRect(0).width() >= view.cardWidth());
}

// A hidden row adds nothing to the card's height and has no cell, so cellCentre reports (-1,-1)
// for it.
void TestCardView::hiddenRowTakesNoPlace()
{
    auto ds = stonePage(1);
    CardView view;
    view.resize(400, 300);
    view.setDataSet(ds.get());
    CardRow* first = view.createRow(QStringLiteral("MaterialName_1"), CardRow::Kind::Text);
    view.createRow(QStringLiteral("CountryName_en_2"), CardRow::Kind::Text);
    const int before = view.cardRect(0).height();
    first->visible = false;
    view.rowsChanged();
    QVERIFY(view.cardRect(0).height() < before);
    QCOMPARE(cellCentre(view, 0, QStringLiteral("MaterialName_1")), QPoint(-1, -1));
}

void TestCardView::clickFocusesAndMovesCursor()
{
    auto ds = stonePage(6);
    CardView view;
    view.resize(640, 480);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QSignalSpy focus(&view, &CardView::focusedRecordChanged);
    QSignalSpy clicks(&view, &CardView::cellClicked);

    // Clicking the third card's picture focuses record 2. recNo counts from 1, so the data set
    // cursor reads 3.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 2, QStringLiteral("Pic_Pic")));
    QCOMPARE(view.focusedRecord(), 2);
    QCOMPARE(ds->recNo(), 3);
    QCOMPARE(focus.count(), 1);
    // focusedRecordChanged carries the old record and then the new one: 0, then 2.
    QCOMPARE(focus[0][0].toInt(), 0);
    QCOMPARE(focus[0][1].toInt(), 2);
    QCOMPARE(clicks.count(), 1);
    // cellClicked carries the record and then the row's position.
    QCOMPARE(clicks[0][0].toInt(), 2);
    QCOMPARE(clicks[0][1].toInt(), 0); // the picture row is at position 0

    // A click between cards hits nothing.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(2, 2));
    QCOMPARE(clicks.count(), 1);
    // The point (2,2) lies outside every card, so hitTest returns record -1 and no cellClicked is
    // emitted.
    QCOMPARE(view.hitTest(QPoint(2, 2)).record, -1);
}

void TestCardView::tickBoxToggles()
{
    auto ds = stonePage(2);
    CardView view;
    view.resize(640, 480);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint tick = cellCentre(view, 1, QStringLiteral("Selected"));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tick);
    // The click writes 1 into field 2, Selected, of record 1 only; a second click on the same spot
    // writes 0 again.
    QCOMPARE(ds->valueAt(1, 2).toInt(), 1);
    QCOMPARE(ds->valueAt(0, 2).toInt(), 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tick);
    QCOMPARE(ds->valueAt(1, 2).toInt(), 0);

    // A read-only tick box does not change.
    view.rowByField(QStringLiteral("Selected"))->editable = false;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, tick);
    QCOMPARE(ds->valueAt(1, 2).toInt(), 0);
}

void TestCardView::keyboardNavigationAndEditKeys()
{
    auto ds = stonePage(7);
    CardView view;
    view.resize(640, 480);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Right moves focus one card on. End jumps to the last card, record 6, which is recNo 7. Right
    // on the last card stays there.
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(view.focusedRecord(), 1);
    QTest::keyClick(&view, Qt::Key_End);
    QCOMPARE(view.focusedRecord(), 6);
    QCOMPARE(ds->recNo(), 7);
    QTest::keyClick(&view, Qt::Key_Right); // stays on the last card
    QCOMPARE(view.focusedRecord(), 6);
    // Space sets Selected on the focused card, record 6.
    QTest::keyClick(&view, Qt::Key_Space);
    QCOMPARE(ds->valueAt(6, 2).toInt(), 1);

    QStringList discarded;
    // The handler is given each typed key as an event. Here it records the text and returns true,
    // and the name in field 0 stays unchanged.
    view.setEditKeyHandler([&](QKeyEvent* event) {
        discarded << event->text();
        return true;
    });
    QTest::keyClicks(&view, QStringLiteral("ab"));
    QCOMPARE(discarded, (QStringList{"a", "b"}));
    QCOMPARE(ds->textAt(6, 0), QStringLiteral("Stone 7"));
}

void TestCardView::picturesAreDrawnAndReplaced()
{
    auto ds = stonePage(1);
    CardView view;
    view.resize(400, 400);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint at = cellCentre(view, 0, QStringLiteral("Pic_Pic"));

    // Grabs the viewport and reads the pixel at the centre of the picture cell.
    auto colourAt = [&] { return view.viewport()->grab().toImage().pixelColor(at); };
    // The colour before any picture is kept to compare against once the picture is cleared.
    const QColor empty = colourAt();
    ds->setValueAt(0, 3, jpeg(QColor(200, 30, 30)));
    // QTRY_ retries until the repaint arrives. The tolerance allows for colour drift from JPEG
    // compression.
    QTRY_VERIFY(qAbs(colourAt().red() - 200) < 20 && colourAt().green() < 60);
    // New pictures delivered as a whole new packet replace the old one.
    DataPacket packet = ds->data();
    packet.records[0].values[3] = jpeg(QColor(30, 30, 200));
    ds->setData(packet);
    QTRY_VERIFY(qAbs(colourAt().blue() - 200) < 20 && colourAt().red() < 60);
    // A null value clears the picture, and the cell goes back to its empty colour.
    ds->setValueAt(0, 3, QVariant());
    QTRY_COMPARE(colourAt(), empty);
}

// A picture larger than its cell is drawn scaled down into it, its shape
// kept; a smaller one at its own size, never enlarged.
void TestCardView::picturesFitTheirCell()
{
    auto ds = stonePage(2);
    CardView view;
    view.resize(400, 400);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // A 1600x100 picture is sixteen times as wide as it is high, so once it is scaled to the
    // cell's width its height is a sixteenth of that width.
    ds->setValueAt(0, 3, jpeg(QColor(200, 30, 30), QSize(1600, 100))); // sixteen times as wide as high
    ds->setValueAt(1, 3, jpeg(QColor(200, 30, 30), QSize(20, 20)));
    const QPoint wide = cellCentre(view, 0, QStringLiteral("Pic_Pic"));
    const QPoint small = cellCentre(view, 1, QStringLiteral("Pic_Pic"));
    auto isRed = [&](const QPoint& at) {
        const QColor colour = view.viewport()->grab().toImage().pixelColor(at);
        return qAbs(colour.red() - 200) < 30 && colour.green() < 70 && colour.blue() < 70;
    };
    QTRY_VERIFY(isRed(wide));
    QTRY_VERIFY(isRed(small));
    // The wide picture spans the cell's width but only a sliver of its height.
    const CardView::Hit hit = view.hitTest(wide);
    QVERIFY(hit.row);
    // Steps left from the centre until hitTest leaves the picture row, which finds the cell's left
    // edge.
    int left = wide.x();
    while (view.hitTest(QPoint(left - 1, wide.y())).row == hit.row)
        --left;
    QVERIFY(isRed(QPoint(left + 3, wide.y())));
    const int halfWidth = wide.x() - left;
    // The scaled picture is at most 2*halfWidth wide and therefore halfWidth/8 high. Since it
    // covers the centre, it cannot reach a point halfWidth/8+4 above it.
    QVERIFY(!isRed(wide - QPoint(0, halfWidth / 8 + 4)));
    // The small one keeps its 20 pixels.
    QVERIFY(isRed(small + QPoint(8, 8)));
    QVERIFY(!isRed(small + QPoint(14, 0)));
}

void TestCardView::emptyText()
{
    CardView view;
    // The default empty text; with no data set attached, hitTest finds no record.
    QCOMPARE(view.emptyText(), QStringLiteral("No data to display"));
    view.setEmptyText(QStringLiteral("Nothing found"));
    QCOMPARE(view.emptyText(), QStringLiteral("Nothing found"));
    QCOMPARE(view.hitTest(QPoint(20, 20)).record, -1);
}

void TestCardView::buttonRowAndDoubleClicks()
{
    auto ds = stonePage(2);
    CardView view;
    view.resize(640, 480);
    view.setDataSet(ds.get());
    arrangeCatalogueCard(view);
    // The button row is bound to no field, so cellCentre finds it with an empty field name.
    CardRow* contact = view.createRow(QString(), CardRow::Kind::Button);
    contact->beginsLayer = true;
    QPixmap picture(16, 16);
    picture.fill(Qt::blue);
    contact->buttonPicture = picture;
    view.rowsChanged();
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));

    const QPoint at = cellCentre(view, 1, QString()); // the button row is bound to no field
    QVERIFY(at.x() >= 0);
    QSignalSpy buttons(&view, &CardView::buttonClicked);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(buttons.count(), 1);
    // buttonClicked carries the record, and the click also moves focus to that card.
    QCOMPARE(buttons[0][0].toInt(), 1);
    QCOMPARE(view.focusedRecord(), 1);
    // The button's picture is drawn at the top left of its cell.
    QPoint corner = at;
    while (view.hitTest(corner - QPoint(1, 0)).row == contact)
        corner.rx() -= 1;
    while (view.hitTest(corner - QPoint(0, 1)).row == contact)
        corner.ry() -= 1;
    QCOMPARE(view.viewport()->grab().toImage().pixelColor(corner + QPoint(4, 4)), QColor(Qt::blue));

    QSignalSpy cells(&view, &CardView::cellDoubleClicked);
    QSignalSpy outside(&view, &CardView::doubleClickedOutsideCards);
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, cellCentre(view, 0, QStringLiteral("Pic_Pic")));
    QCOMPARE(cells.count(), 1);
    // cellDoubleClicked's second argument is the row position, 0 for the picture.
    QCOMPARE(cells[0][1].toInt(), 0);
    // With no records left, a double click anywhere falls outside the cards.
    ds->emptyDataSet();
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(100, 100));
    QCOMPARE(outside.count(), 1);
}

void TestCardView::moreCardsAcrossWhenWider_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("across");
    // Cards of 180 with 8 between and around them: the view's width decides.
    QTest::newRow("catalogue at 965x688") << 690 << 3;
    QTest::newRow("catalogue at 1366x768") << 1090 << 5;
    QTest::newRow("catalogue at 1920x1080") << 1650 << 8;
}

// A wider view puts more cards on a line, each at least its card width, and
// never asks for less room than one whole card.
void TestCardView::moreCardsAcrossWhenWider()
{
    QFETCH(int, width);
    QFETCH(int, across);
    auto ds = stonePage(10);
    CardView view;
    view.setCardWidth(180);
    arrangeCatalogueCard(view);
    view.setDataSet(ds.get());
    view.resize(width, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    int onFirstLine = 0;
    // Counts the cards whose top equals the first card's top.
    while (onFirstLine < view.recordCount() && view.cardRect(onFirstLine).top() == view.cardRect(0).top())
        ++onFirstLine;
    QCOMPARE(onFirstLine, across);
    QVERIFY(view.cardRect(0).width() >= 180);
    // The last card on the first line ends inside the viewport.
    QVERIFY(view.cardRect(across - 1).right() < view.viewport()->width());
    // The minimum size leaves room for one card plus 8 on each side, in both directions.
    QVERIFY(view.minimumSizeHint().width() >= 180 + 16);
    QVERIFY(view.minimumSizeHint().height() >= view.cardRect(0).height() + 16);
}

// A row marked restOfLine shares the line of the fixed-width rows before it
// and takes what they leave; a long name is then broken, not cut.
void TestCardView::restOfLineStandsBesideItsFlag()
{
    auto ds = stonePage(1);
    ds->first();
    ds->edit();
    // Gives the only record a country text too long for the space beside the flag.
    ds->setValue(1, QStringLiteral("United Arab Emirates -  Travertine"));
    ds->post();
    CardView view;
    view.setCardWidth(200);
    CardRow* flag = view.createRow(QStringLiteral("CountryID_Pic"), CardRow::Kind::Picture);
    flag->width = 30;
    CardRow* country = view.createRow(QStringLiteral("CountryName_en_2"), CardRow::Kind::Text);
    country->captionVisible = false;
    // The country row is marked restOfLine and is two lines tall, so it sits after the flag and
    // takes what remains of the 200-wide card.
    country->restOfLine = true;
    country->lineCount = 2;
    view.setDataSet(ds.get());
    // 216 is one 200-wide card with 8 on each side, plus 30 more.
    view.resize(216 + 30, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QPoint flagCell = cellCentre(view, 0, QStringLiteral("CountryID_Pic"));
    const QPoint countryCell = cellCentre(view, 0, QStringLiteral("CountryName_en_2"));
    QVERIFY(flagCell.x() >= 0 && countryCell.x() >= 0);
    QVERIFY(countryCell.x() > flagCell.x());
    // A point at the country's x, at the flag's height, hits the country row, so both share the
    // line.
    QVERIFY(view.hitTest(QPoint(countryCell.x(), flagCell.y())).row == country); // on the flag's line
    const QString shown = view.shownText(0, country);
    // U+2026 is the ellipsis, so its absence shows the text was not cut off. simplified also turns
    // the data's double space into one, hence the single space expected.
    QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(shown));
    QCOMPARE(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')).simplified(),
             QStringLiteral("United Arab Emirates - Travertine"));
}

// Generates main, which creates the application and runs every slot of TestCardView.
QTEST_MAIN(TestCardView)
#include "TestCardView.moc"
