/*
 * Checks the ScreenCheck helpers against pictures and windows whose answer is known in advance.
 * Data functions build the rows and the matching test functions fetch them: flat or mixed images
 * for isOneColour, pairs of screen and drawn images with an allowed range for difference, and
 * small widget layouts for cutTexts. Pictures are made in memory by the helpers in the anonymous
 * namespace. Each cutTexts row carries a function that puts widgets into a fresh 300-by-200
 * window, which is shown and exposed before the check runs.
 */
#include "ScreenCheck.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

// The checks of the real-display test, shown on windows built to be right or
// wrong, so that a real-display failure can be trusted to be the program's.
class TestScreenCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneColour_data();
    void oneColour();
    void difference_data();
    void difference();
    void cutTexts_data();
    void cutTexts();
};

namespace {

QImage filled(const QSize& size, const QColor& colour)
{
    // RGB32 has no alpha channel, so fill sets every pixel to the same opaque colour.
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A grey dialog with a line of black text: what a small message box looks like.
QImage dialogWithText()
{
    // The dialog grey 239,239,239 is the colour the difference rows below reuse as a flat screen
    // of the same colour.
    QImage image = filled(QSize(300, 120), QColor(239, 239, 239));
    QPainter p(&image);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("Sans"), 12));
    p.drawText(QRect(20, 20, 260, 40), Qt::AlignLeft, QStringLiteral("The stone was saved."));
    // A lighter grey rectangle where a button would sit, so the picture has a third colour besides
    // the background and the text.
    p.fillRect(QRect(200, 80, 80, 28), QColor(220, 220, 220));
    return image;
}

using Build = std::function<QWidget*(QWidget* window)>;

} // namespace

void TestScreenCheck::oneColour_data()
{
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<bool>("oneColour");

    QTest::newRow("black window") << filled(QSize(480, 360), Qt::black) << true;
    QTest::newRow("white window") << filled(QSize(480, 360), Qt::white) << true;
    // A null image counts as one colour here, while difference below treats a null screen as
    // wholly different.
    QTest::newRow("no picture at all") << QImage() << true;
    // Pixel values 16 and 20 both fall into level 1 when divided by 16, so this image must still
    // count as flat.
    QImage nearlyFlat = filled(QSize(200, 200), QColor(16, 16, 16));
    nearlyFlat.setPixel(0, 0, qRgb(20, 20, 20)); // the same colour at 4 bits
    QTest::newRow("one colour with noise") << nearlyFlat << true;
    QTest::newRow("dialog with a line of text") << dialogWithText() << false;
    QImage halves = filled(QSize(100, 100), Qt::white);
    QPainter(&halves).fillRect(QRect(0, 0, 100, 50), Qt::darkBlue);
    QTest::newRow("two colours") << halves << false;
}

void TestScreenCheck::oneColour()
{
    QFETCH(QImage, picture);
    QFETCH(bool, oneColour);
    QCOMPARE(ScreenCheck::isOneColour(picture), oneColour);
}

void TestScreenCheck::difference_data()
{
    QTest::addColumn<QImage>("onScreen");
    QTest::addColumn<QImage>("drawn");
    QTest::addColumn<double>("atLeast");
    QTest::addColumn<double>("atMost");

    const QImage dialog = dialogWithText();
    QTest::newRow("the same picture") << dialog << dialog << 0.0 << 0.0;
    // A black screen against the grey dialog must come out almost entirely different, between 0.9
    // and 1.0.
    QTest::newRow("black on the screen") << filled(dialog.size(), Qt::black) << dialog << 0.9 << 1.0;
    QImage slightlyOff = dialog.copy();
    slightlyOff.setPixel(5, 5, qRgb(250, 250, 250)); // a colour step no one sees
    QTest::newRow("invisible difference") << slightlyOff << dialog << 0.0 << 0.0;
    // The screen is 600 by 400, larger than the 300-by-120 dialog, and painted in the dialog's own
    // grey. The allowed range of 0.0 to 0.1 means the extra area must not count as different, and
    // only the text and button may add a little.
    QTest::newRow("screen larger than the window")
        << filled(QSize(600, 400), QColor(239, 239, 239)) << dialog << 0.0 << 0.1;
    QTest::newRow("nothing on the screen") << QImage() << dialog << 1.0 << 1.0;
}

void TestScreenCheck::difference()
{
    QFETCH(QImage, onScreen);
    QFETCH(QImage, drawn);
    QFETCH(double, atLeast);
    QFETCH(double, atMost);
    const double d = ScreenCheck::difference(onScreen, drawn);
    // On failure, the measured difference is printed, so a value just outside the range can be
    // seen.
    QVERIFY2(d >= atLeast && d <= atMost, qPrintable(QString::number(d)));
}

void TestScreenCheck::cutTexts_data()
{
    QTest::addColumn<Build>("build");
    // Otherwise it holds the object name that the single report line must contain.
    QTest::addColumn<QString>("cutWidget"); // empty: nothing is cut

    // The text is too long for the 90 and 120 pixel widths used below, so it is cut unless
    // wrapping gives it room.
    const QString longText = QStringLiteral("Russian Federation, Moscow, Crocus Expo");
    QTest::newRow("label with room") << Build([](QWidget* w) {
        auto* label = new QLabel(QStringLiteral("Granite"), w);
        label->setObjectName(QStringLiteral("room"));
        label->setGeometry(10, 10, 200, 30);
        return label;
    }) << QString();
    QTest::newRow("label too narrow") << Build([longText](QWidget* w) {
        auto* label = new QLabel(longText, w);
        label->setObjectName(QStringLiteral("narrow"));
        label->setGeometry(10, 10, 90, 30);
        return label;
    }) << QStringLiteral("narrow");
    QTest::newRow("label too low") << Build([](QWidget* w) {
        auto* label = new QLabel(QStringLiteral("Granite"), w);
        label->setObjectName(QStringLiteral("low"));
        // A height of 5 pixels is below one line of text, so the label counts as cut vertically
        // even though it is wide enough.
        label->setGeometry(10, 10, 200, 5);
        return label;
    }) << QStringLiteral("low");
    QTest::newRow("wrapped label with room") << Build([longText](QWidget* w) {
        auto* label = new QLabel(longText, w);
        label->setObjectName(QStringLiteral("wrapped"));
        label->setWordWrap(true);
        // At 120 pixels wide the text wraps into several lines, and 150 pixels of height holds
        // them, so nothing is reported.
        label->setGeometry(10, 10, 120, 150);
        return label;
    }) << QString();
    QTest::newRow("wrapped label one line high") << Build([longText](QWidget* w) {
        auto* label = new QLabel(longText, w);
        label->setObjectName(QStringLiteral("wrappedLow"));
        label->setWordWrap(true);
        // The height is exactly one line in the label's own font, so the wrapped lines after the
        // first have no room.
        label->setGeometry(10, 10, 120, QFontMetrics(label->font()).height());
        return label;
    }) << QStringLiteral("wrappedLow");
    QTest::newRow("label hanging out of the window") << Build([](QWidget* w) {
        auto* label = new QLabel(QStringLiteral("Shuitou"), w);
        label->setObjectName(QStringLiteral("outside"));
        // The window is resized before build runs, so w->width() is 300, and the label spans x 270
        // to 470, beyond the window's right edge.
        label->setGeometry(w->width() - 30, 10, 200, 30);
        return label;
    }) << QStringLiteral("outside");
    QTest::newRow("hidden label") << Build([longText](QWidget* w) {
        auto* label = new QLabel(longText, w);
        // This label is far too small for its text but hidden, so hidden widgets must be skipped.
        label->setGeometry(10, 10, 20, 20);
        label->hide();
        return label;
    }) << QString();
    QTest::newRow("label in a scrolled area") << Build([](QWidget* w) {
        auto* area = new QScrollArea(w);
        area->setGeometry(0, 0, 100, 100);
        auto* inner = new QWidget;
        inner->resize(400, 400);
        auto* label = new QLabel(QStringLiteral("Far down the list"), inner);
        // The label sits at y 300 inside the 100-by-100 viewport, out of view but within reach by
        // scrolling, so it must not count as cut.
        label->setGeometry(10, 300, 200, 30);
        area->setWidget(inner);
        return area;
    }) << QString();
    QTest::newRow("push button with room") << Build([](QWidget* w) {
        auto* button = new QPushButton(QStringLiteral("Search"), w);
        button->setGeometry(10, 10, 160, 30);
        return button;
    }) << QString();
    QTest::newRow("push button too narrow") << Build([](QWidget* w) {
        auto* button = new QPushButton(QStringLiteral("Add to My Stones"), w);
        button->setObjectName(QStringLiteral("narrowButton"));
        button->setGeometry(10, 10, 50, 30);
        return button;
    }) << QStringLiteral("narrowButton");
    QTest::newRow("mnemonic marker not counted") << Build([](QWidget* w) {
        auto* button = new QPushButton(QStringLiteral("&OK"), w);
        const QFontMetrics metrics(button->font());
        // The width comes from sizeHint, which leaves the '&' out of the text, so the marker must
        // not make the text count as longer than its room.
        button->setGeometry(10, 10, button->sizeHint().width(), 30);
        return button;
    }) << QString();
    QTest::newRow("check box too narrow") << Build([](QWidget* w) {
        auto* box = new QCheckBox(QStringLiteral("Remember my password"), w);
        box->setObjectName(QStringLiteral("narrowCheck"));
        box->setGeometry(10, 10, 60, 30);
        return box;
    }) << QStringLiteral("narrowCheck");
    QTest::newRow("radio button with room") << Build([](QWidget* w) {
        auto* radio = new QRadioButton(QStringLiteral("Marble"), w);
        // An exact sizeHint width must count as enough room, with no allowance for rounding
        // against it.
        radio->setGeometry(10, 10, radio->sizeHint().width(), 30);
        return radio;
    }) << QString();
    QTest::newRow("read-only field too narrow") << Build([](QWidget* w) {
        auto* field = new QLineEdit(QStringLiteral("26-Dec 16,2026"), w);
        field->setObjectName(QStringLiteral("narrowDate"));
        // Read-only fields are checked like labels, because their text cannot be scrolled into
        // view by typing.
        field->setReadOnly(true);
        field->setGeometry(10, 10, 70, 26);
        return field;
    }) << QStringLiteral("narrowDate");
    QTest::newRow("read-only field with room") << Build([](QWidget* w) {
        auto* field = new QLineEdit(QStringLiteral("Dec 16,2026"), w);
        field->setReadOnly(true);
        field->setGeometry(10, 10, 200, 26);
        return field;
    }) << QString();
    QTest::newRow("typed text scrolls in its field") << Build([](QWidget* w) {
        auto* field = new QLineEdit(QStringLiteral("Absolute Black Polished Granite"), w);
        // The same narrow width as the read-only row, but an editable field scrolls its text, so
        // no report is expected.
        field->setGeometry(10, 10, 70, 26);
        return field;
    }) << QString();
    QTest::newRow("group title too long") << Build([longText](QWidget* w) {
        auto* group = new QGroupBox(longText, w);
        group->setObjectName(QStringLiteral("narrowGroup"));
        // In a group box only the title is checked, so an 80-pixel box with the long title must be
        // reported.
        group->setGeometry(10, 10, 80, 80);
        return group;
    }) << QStringLiteral("narrowGroup");
    QTest::newRow("group title with room") << Build([](QWidget* w) {
        auto* group = new QGroupBox(QStringLiteral("Colour"), w);
        group->setGeometry(10, 10, 200, 80);
        return group;
    }) << QString();
}

void TestScreenCheck::cutTexts()
{
    QFETCH(Build, build);
    QFETCH(QString, cutWidget);
    // The window owns every widget the row's build function parents to it, so all of them are
    // deleted when the row ends.
    auto window = std::make_unique<QWidget>();
    // The size is set before build because some rows place widgets relative to w->width().
    window->resize(300, 200);
    build(window.get());
    window->show();
    // The check runs only once the window is exposed, so widget geometry and fonts are final.
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    const QStringList cut = ScreenCheck::cutTexts(window.get());
    if (cutWidget.isEmpty()) {
        // On failure, every report is printed one per line.
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(cut.size(), 1);
        // The name must appear between spaces, so a report that only has another name starting
        // with the expected one does not match.
        QVERIFY2(cut.first().contains(QLatin1Char(' ') + cutWidget + QLatin1Char(' ')), qPrintable(cut.first()));
    }
}

QTEST_MAIN(TestScreenCheck)
#include "TestScreenCheck.moc"
