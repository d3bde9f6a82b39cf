#include "ScreenCheck.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionFrame>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QToolButton>

namespace ScreenCheck {

namespace {

// Room for rounding in text measurement: a text 1 pixel over its room is not cut.
constexpr int slack = 1;

QRgb quantised(QRgb pixel)
{
    return qRgb(qRed(pixel) & 0xf0, qGreen(pixel) & 0xf0, qBlue(pixel) & 0xf0);
}

QString describe(const QWidget* widget, const QString& text, const QString& why)
{
    return QStringLiteral("%1 %2 \"%3\": %4")
        .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName(), text, why);
}

bool plainText(const QLabel* label)
{
    return label->textFormat() == Qt::PlainText ||
           (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text()));
}

// The widths of the lines of a text as its font sets them.
int widestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = qMax(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Inside a scrolled area, sticking out of the window is what scrolling is for.
bool insideScrollArea(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* w = widget->parentWidget(); w && w != window; w = w->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(w))
            return true;
    }
    return false;
}

// The part of the widget the window shows: every ancestor clips it.
QRect visiblePart(const QWidget* widget, const QWidget* window)
{
    QRect visible = widget->rect();
    QPoint offset;
    for (const QWidget* w = widget; w && w != window; w = w->parentWidget()) {
        offset += w->pos();
        const QWidget* parent = w->parentWidget();
        if (!parent)
            break;
        visible = visible.intersected(QRect(-offset, parent->size()));
    }
    return visible;
}

void checkLabel(const QLabel* label, QStringList& cut)
{
    const QString text = label->text();
    if (text.trimmed().isEmpty() || !plainText(label))
        return;
    const QRect room =
        label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const QFontMetrics metrics(label->font());
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(label->width());
        if (needed > label->height() + slack)
            cut << describe(label, text,
                            QStringLiteral("needs %1 px of height, has %2").arg(needed).arg(label->height()));
        return;
    }
    const int width = widestLine(metrics, text);
    const int indent = qMax(0, label->indent());
    if (width + indent > room.width() + slack)
        cut << describe(label, text, QStringLiteral("needs %1 px, has %2").arg(width + indent).arg(room.width()));
    const int height = metrics.height() * text.count(QLatin1Char('\n')) + metrics.ascent();
    if (height > room.height() + slack)
        cut << describe(label, text, QStringLiteral("needs %1 px of height, has %2").arg(height).arg(room.height()));
}

void checkButton(const QAbstractButton* button, QStringList& cut)
{
    const QString text = button->text();
    if (text.trimmed().isEmpty())
        return;
    QStyle::SubElement contents;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    int indicator = 0;
    if (qobject_cast<const QCheckBox*>(button)) {
        contents = QStyle::SE_CheckBoxContents;
    } else if (qobject_cast<const QRadioButton*>(button)) {
        contents = QStyle::SE_RadioButtonContents;
    } else if (qobject_cast<const QPushButton*>(button)) {
        contents = QStyle::SE_PushButtonContents;
        if (static_cast<const QPushButton*>(button)->menu())
            indicator = button->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, button);
    } else {
        return; // tool buttons: their text goes under the picture, or is the picture's tip
    }
    const QRect room = button->style()->subElementRect(contents, &option, button);
    const QFontMetrics metrics(button->font());
    QString shown = text;
    shown.remove(QLatin1Char('&')); // the mnemonic marker is not drawn
    int needed = widestLine(metrics, shown) + indicator;
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (needed > room.width() + slack)
        cut << describe(button, text, QStringLiteral("needs %1 px, has %2").arg(needed).arg(room.width()));
}

// A read-only field shows its text from the start: what does not fit is lost.
void checkReadOnlyField(const QLineEdit* field, QStringList& cut)
{
    const QString text = field->text();
    if (!field->isReadOnly() || text.trimmed().isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(field);
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect room = field->style()
                           ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                           .marginsRemoved(field->textMargins());
    // The field keeps a small margin of its own on each side of the text.
    const int needed = QFontMetrics(field->font()).horizontalAdvance(text) + 4;
    if (needed > room.width() + slack)
        cut << describe(field, text, QStringLiteral("needs %1 px, has %2").arg(needed).arg(room.width()));
}

void checkGroupTitle(const QGroupBox* group, QStringList& cut)
{
    const QString title = group->title();
    if (title.trimmed().isEmpty())
        return;
    QStyleOptionGroupBox option;
    option.initFrom(group);
    option.text = title;
    option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    if (group->isCheckable())
        option.subControls |= QStyle::SC_GroupBoxCheckBox;
    option.lineWidth = 1;
    const QRect label = group->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, group);
    const int needed = QFontMetrics(group->font()).horizontalAdvance(title);
    const int room = qMin(label.width(), group->width() - qMax(0, label.left()));
    if (needed > room + slack)
        cut << describe(group, title, QStringLiteral("title needs %1 px, has %2").arg(needed).arg(room));
}

} // namespace

bool isOneColour(const QImage& picture, double share)
{
    if (picture.isNull())
        return true;
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    QHash<QRgb, qint64> counts;
    qint64 most = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            most = qMax(most, ++counts[quantised(line[x])]);
    }
    const qint64 all = qint64(image.width()) * image.height();
    return most >= share * all;
}

double difference(const QImage& onScreen, const QImage& drawn)
{
    if (onScreen.isNull() || drawn.isNull())
        return 1.0;
    const QImage a = onScreen.convertToFormat(QImage::Format_RGB32);
    const QImage b = drawn.convertToFormat(QImage::Format_RGB32);
    const int width = qMin(a.width(), b.width());
    const int height = qMin(a.height(), b.height());
    if (width <= 0 || height <= 0)
        return 1.0;
    qint64 differing = 0;
    for (int y = 0; y < height; ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int d = qAbs(qRed(la[x]) - qRed(lb[x])) + qAbs(qGreen(la[x]) - qGreen(lb[x])) +
                          qAbs(qBlue(la[x]) - qBlue(lb[x]));
            if (d > 48)
                ++differing;
        }
    }
    return double(differing) / (qint64(width) * height);
}

QStringList cutTexts(const QWidget* root)
{
    QStringList cut;
    const QWidget* window = root->window();
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(window) || widget->window() != window)
            continue;
        const int before = cut.size();
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            checkLabel(label, cut);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            checkButton(button, cut);
        else if (const auto* field = qobject_cast<const QLineEdit*>(widget))
            checkReadOnlyField(field, cut);
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            checkGroupTitle(group, cut);
        else
            continue;
        if (cut.size() > before || insideScrollArea(widget, window))
            continue;
        // A text that fits its widget is still cut where the widget sticks out of the window.
        const bool hasText = !widget->property("text").toString().trimmed().isEmpty() ||
                             !widget->property("title").toString().trimmed().isEmpty();
        if (hasText && visiblePart(widget, window) != widget->rect())
            cut << describe(widget, widget->property("text").toString() + widget->property("title").toString(),
                            QStringLiteral("sticks out of the window"));
    }
    return cut;
}

} // namespace ScreenCheck
