#include "catalogue/SheetPainter.h"

#include "imbrel/ImageUtil.h"
#include "platform/DataLocation.h"
#include "platform/DateText.h"

#include <QFontDatabase>
#include <QImageReader>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal TitlePoints = 18;
constexpr qreal HeaderPoints = 10;
constexpr qreal NamePoints = 12;
constexpr qreal TextPoints = 8.5;
constexpr qreal LineGap = 1.25; // line height = size × gap
const QColor Ink(0x22, 0x22, 0x22);
const QColor Rule(0xb0, 0xb0, 0xb0);

// A label and its value: "Origin: India", "产地：印度" (a full-width colon holds its own space).
QString labelled(const QString& label, const QString& value)
{
    return label.endsWith(QChar(0xFF1A)) ? label + value : label + QLatin1Char(' ') + value;
}

QImage readPicture(const QString& file)
{
    if (file.isEmpty())
        return {};
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}
} // namespace

SheetPainter::SheetPainter(SheetOptions options, SheetTexts texts, QVector<SheetStone> stones)
    : m_options(std::move(options)), m_texts(std::move(texts)), m_stones(std::move(stones)),
      m_layout(m_options.arrangement, m_options.paperPoints())
{
    // The program folder's own no-photo picture, else the one drawn in code.
    m_noPhoto = readPicture(DataLocation::cacheFolder(QStringLiteral("picture/")) + QStringLiteral("Nophoto.jpg"));
    if (m_noPhoto.isNull())
        m_noPhoto = QImage::fromData(ImageUtil::BuiltInNoPhoto().data, "JPEG");
}

QString SheetPainter::fontFamily()
{
    static const QString family = [] {
        const QStringList families = QFontDatabase::families();
        for (const QString& wanted : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                      QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")}) {
            if (families.contains(wanted, Qt::CaseInsensitive))
                return wanted;
        }
        return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    }();
    return family;
}

QFont SheetPainter::font(qreal points, bool bold) const
{
    QFont f(fontFamily());
    // The painter's unit is the point, so a pixel size in it is a size in points.
    f.setPixelSize(std::max(1, int(std::lround(points))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::StyleStrategy(QFont::ForceOutline | QFont::PreferAntialias));
    return f;
}

QString SheetPainter::primaryName(const SheetStone& stone) const
{
    if (m_options.language == SheetLanguage::Chinese && !stone.nameCn.isEmpty())
        return stone.nameCn;
    return stone.nameEn.isEmpty() ? stone.nameCn : stone.nameEn;
}

bool SheetPainter::paintAll(QPagedPaintDevice& device, const std::atomic_bool* cancel,
                            const std::function<void(int, int)>& progress) const
{
    device.setPageSize(QPageSize(m_options.paper));
    device.setPageOrientation(QPageLayout::Portrait);
    device.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&device);
    if (!painter.isActive())
        return false;
    const int pages = pageCount();
    for (int page = 0; page < pages; ++page) {
        if (cancel && cancel->load())
            return false;
        if (page > 0)
            device.newPage();
        painter.save();
        // Points from the paper's corner, whatever the device's resolution and margins.
        const QRect full = device.pageLayout().fullRectPixels(device.logicalDpiX());
        const QRect paint = device.pageLayout().paintRectPixels(device.logicalDpiX());
        painter.translate(full.topLeft() - paint.topLeft());
        painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
        paintPage(painter, page);
        painter.restore();
        if (progress)
            progress(page + 1, pages);
    }
    return !(cancel && cancel->load());
}

void SheetPainter::paintPage(QPainter& painter, int page) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(Ink);
    paintHeader(painter, page);
    const int first = m_layout.firstStoneOf(page);
    const int count = m_layout.stonesOn(page, int(m_stones.size()));
    for (int slot = 0; slot < count; ++slot)
        paintCard(painter, slot, m_stones[first + slot]);
    if (m_stones.isEmpty()) {
        painter.setFont(font(TextPoints * 1.4));
        painter.drawText(m_layout.contentRect(), Qt::AlignHCenter | Qt::AlignTop, m_texts.noStones);
    }
    // The page number and the date at the foot.
    const QRectF foot = m_layout.footerRect();
    painter.setPen(Rule);
    painter.drawLine(foot.topLeft(), foot.topRight());
    painter.setPen(Ink);
    painter.setFont(font(HeaderPoints * 0.85));
    painter.drawText(foot, Qt::AlignRight | Qt::AlignBottom, m_texts.page.arg(page + 1).arg(pageCount()));
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignBottom, DateText(m_texts.chinese ? 1 : 0).format(m_options.date));
}

void SheetPainter::paintHeader(QPainter& painter, int page) const
{
    Q_UNUSED(page)
    const QRectF head = m_layout.headerRect();
    qreal y = head.top();
    const QFont title = font(TitlePoints, true);
    painter.setFont(title);
    const qreal titleHeight = TitlePoints * LineGap;
    painter.drawText(QRectF(head.left(), y, head.width(), titleHeight), Qt::AlignLeft | Qt::AlignVCenter,
                     SheetLayout::cut(m_options.title, title, head.width()));
    y += titleHeight + 2;
    const QFont text = font(HeaderPoints);
    const qreal lineHeight = HeaderPoints * LineGap;
    painter.setFont(text);
    const QString date = DateText(m_texts.chinese ? 1 : 0).format(m_options.date);
    const qreal dateWidth = QFontMetricsF(text).horizontalAdvance(date) + 2;
    if (!m_options.client.isEmpty()) {
        painter.drawText(
            QRectF(head.left(), y, head.width() - dateWidth - 8, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
            SheetLayout::cut(labelled(m_texts.client, m_options.client), text, head.width() - dateWidth - 8));
    }
    painter.drawText(QRectF(head.left(), y, head.width(), lineHeight), Qt::AlignRight | Qt::AlignVCenter, date);
    y += lineHeight + 2;
    // The note takes what room the header has left, its last line cut.
    const int noteLines = std::max(0, int((head.bottom() - y - 4) / lineHeight));
    const QStringList note = SheetLayout::wrap(QString(m_options.note).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                               text, head.width(), noteLines);
    for (const QString& line : note) {
        painter.drawText(QRectF(head.left(), y, head.width(), lineHeight), Qt::AlignLeft | Qt::AlignVCenter, line);
        y += lineHeight;
    }
    painter.setPen(Rule);
    painter.drawLine(QPointF(head.left(), head.bottom()), QPointF(head.right(), head.bottom()));
    painter.setPen(Ink);
}

void SheetPainter::paintCard(QPainter& painter, int slot, const SheetStone& stone) const
{
    const bool grid = m_layout.arrangement() == SheetArrangement::Grid2x3;
    paintPicture(painter, m_layout.pictureRect(slot), stone);

    const QRectF room = m_layout.textRect(slot);
    const bool chinese = m_texts.chinese;
    qreal y = room.top();
    // Draws lines while they fit the card; the rest is left out, never drawn over the next card.
    auto lines = [&](const QStringList& texts, const QFont& f, qreal points) {
        painter.setFont(f);
        const qreal height = points * LineGap;
        for (const QString& line : texts) {
            if (y + height > room.bottom() + 0.01)
                return;
            painter.drawText(QRectF(room.left(), y, room.width(), height), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += height;
        }
    };
    const QFont nameFont = font(grid ? NamePoints * 0.85 : NamePoints * 1.3, true);
    const qreal namePoints = nameFont.pixelSize();
    lines(SheetLayout::wrap(primaryName(stone), nameFont, room.width(), 2), nameFont, namePoints);
    const QFont textFont = font(grid ? TextPoints : TextPoints * 1.25);
    const qreal textPoints = textFont.pixelSize();
    if (m_options.language == SheetLanguage::Both && !stone.nameCn.isEmpty() && !stone.nameEn.isEmpty())
        lines({SheetLayout::cut(stone.nameCn, nameFont, room.width())}, nameFont, namePoints);
    y += 2;

    auto cut = [&](const QString& text) { return SheetLayout::cut(text, textFont, room.width()); };
    const QString country = chinese ? stone.countryCn : stone.countryEn;
    const QString catalog = chinese ? stone.catalogCn : stone.catalogEn;
    const QString colour = chinese ? stone.colorCn : stone.colorEn;
    QStringList facts;
    if (grid) {
        // A small card: where it comes from, what it is and its colour on one line.
        facts << cut(labelled(m_texts.origin, QStringList{country, catalog, colour}.join(u" · ")));
    } else {
        facts << cut(labelled(m_texts.origin, country));
        facts << cut(labelled(m_texts.category, catalog) + QStringLiteral("   ") + labelled(m_texts.colour, colour));
    }
    auto value = [&](const QString& label, TestMeasure measure) {
        return label + QStringLiteral(": ") + formatTestValue(measure, stone.values.value(measure), chinese);
    };
    if (grid) {
        facts << cut(value(m_texts.density, TestMeasure::Density) + QStringLiteral("   ") +
                     value(m_texts.absorption, TestMeasure::WaterAbsorption));
        facts << cut(value(m_texts.compressive, TestMeasure::CompressiveStrength) + QStringLiteral("   ") +
                     value(m_texts.flexural, TestMeasure::FlexuralStrength));
    } else {
        facts << cut(value(m_texts.density, TestMeasure::Density))
              << cut(value(m_texts.absorption, TestMeasure::WaterAbsorption))
              << cut(value(m_texts.compressive, TestMeasure::CompressiveStrength))
              << cut(value(m_texts.flexural, TestMeasure::FlexuralStrength));
    }
    lines(facts, textFont, textPoints);

    // The verdicts: the main one on the grid, each class on a page of its own.
    const QStringList verdicts = stone.fitness.lines(chinese);
    QStringList shown;
    for (int i = 0; i < verdicts.size() && (!grid || i < 1); ++i)
        shown << SheetLayout::wrap(verdicts[i], textFont, room.width(), grid ? 2 : 3);
    y += 2;
    lines(shown, textFont, textPoints);

    if (!m_options.suppliers)
        return;
    y += 2;
    QString supplierText;
    if (!stone.suppliersAsked)
        supplierText = m_texts.suppliersOffline;
    else if (stone.suppliers.isEmpty())
        supplierText = m_texts.noSupplier;
    else
        supplierText = labelled(m_texts.suppliers, stone.suppliers.join(QStringLiteral("; ")));
    lines(SheetLayout::wrap(supplierText, textFont, room.width(), grid ? 2 : 4), textFont, textPoints);
}

void SheetPainter::paintPicture(QPainter& painter, const QRectF& room, const SheetStone& stone) const
{
    QImage picture = readPicture(stone.pictureFile);
    if (picture.isNull())
        picture = m_noPhoto;
    if (picture.isNull() || room.isEmpty())
        return;
    // The picture whole, centred, its proportions kept.
    QSizeF size = picture.size();
    size.scale(room.size(), Qt::KeepAspectRatio);
    const QRectF target(room.left() + (room.width() - size.width()) / 2,
                        room.top() + (room.height() - size.height()) / 2, size.width(), size.height());
    // No more pixels than the paper shows at print resolution.
    const QSize most(int(std::ceil(target.width() / 72 * PictureDpi)),
                     int(std::ceil(target.height() / 72 * PictureDpi)));
    if (picture.width() > most.width() || picture.height() > most.height())
        picture = picture.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage(target, picture);
    painter.setPen(Rule);
    painter.drawRect(target);
    painter.setPen(Ink);
}
