#include "app/ToolGlyphs.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ToolGlyphs {

namespace {
struct Caption
{
    const char* en;
    const char* cn;
};

const QHash<QString, Caption>& captions()
{
    static const QHash<QString, Caption> table{
        {QStringLiteral("sbVarnelle"), {"Natural Stones", "天然石材"}},
        {QStringLiteral("BtnChineseToEnglish"), {"Chinese English", "中英对照"}},
        {QStringLiteral("sbFair"), {"Stone Fairs", "石材展会"}},
        {QStringLiteral("BtnMyStones"), {"My Stones", "我的石材"}},
        {QStringLiteral("BtnMySuppliers"), {"My Suppliers", "我的供应商"}},
        {QStringLiteral("Btncomplaints"), {"Complaints", "投诉建议"}},
        {QStringLiteral("BtnLogin"), {"Login", "会员登录"}},
        {QStringLiteral("BtnContact"), {"Contact Us", "联系我们"}},
        {QStringLiteral("sbHelp"), {"Help", "帮助"}},
    };
    return table;
}

// Pictograms on a 24 x 24 grid.
void drawPictogram(QPainter& p, const QString& button)
{
    const QColor ink(0x2f, 0x4f, 0x6f);
    const QColor accent(0xc0, 0x6a, 0x2b);
    p.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    if (button == QLatin1String("sbVarnelle")) { // a stone slab with veins
        p.setBrush(QColor(0xe8, 0xe2, 0xd6));
        p.drawRoundedRect(QRectF(2, 4, 20, 16), 2, 2);
        p.setPen(QPen(QColor(0x8a, 0x80, 0x70), 1.1));
        QPainterPath vein(QPointF(4, 16));
        vein.cubicTo(QPointF(9, 8), QPointF(13, 17), QPointF(20, 7));
        p.drawPath(vein);
    } else if (button == QLatin1String("BtnChineseToEnglish")) { // an open book
        p.drawLine(QPointF(12, 6), QPointF(12, 20));
        p.drawPolyline(QPolygonF{{12, 6}, {3, 4}, {3, 18}, {12, 20}, {21, 18}, {21, 4}, {12, 6}});
        p.setPen(QPen(accent, 1.2));
        p.drawLine(QPointF(5, 9), QPointF(10, 10));
        p.drawLine(QPointF(14, 10), QPointF(19, 9));
    } else if (button == QLatin1String("sbFair")) { // a calendar
        p.drawRoundedRect(QRectF(3, 5, 18, 16), 2, 2);
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(8, 3), QPointF(8, 7));
        p.drawLine(QPointF(16, 3), QPointF(16, 7));
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(13, 13, 5, 5));
    } else if (button == QLatin1String("BtnMyStones")) { // a star on a slab
        p.setBrush(QColor(0xe8, 0xe2, 0xd6));
        p.drawRoundedRect(QRectF(2, 6, 18, 14), 2, 2);
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            const double r = (i % 2 == 0) ? 6.0 : 2.6;
            const double a = -M_PI / 2 + i * M_PI / 5;
            star << QPointF(17 + r * std::cos(a), 7 + r * std::sin(a));
        }
        p.setBrush(accent);
        p.drawPolygon(star);
    } else if (button == QLatin1String("BtnMySuppliers")) { // two people
        p.drawEllipse(QPointF(8, 8), 3.2, 3.2);
        p.drawArc(QRectF(2, 12, 12, 12), 0, 180 * 16);
        p.setPen(QPen(accent, 1.6));
        p.drawEllipse(QPointF(17, 7), 2.8, 2.8);
        p.drawArc(QRectF(12, 11, 10, 10), 0, 180 * 16);
    } else if (button == QLatin1String("Btncomplaints")) { // a speech bubble
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(2, 3, 20, 13), 4, 4);
        bubble.moveTo(7, 16);
        bubble.lineTo(6, 21);
        bubble.lineTo(12, 16);
        p.drawPath(bubble.simplified());
        p.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(12, 6), QPointF(12, 10));
        p.drawPoint(QPointF(12, 13));
    } else if (button == QLatin1String("BtnLogin")) { // a key
        p.drawEllipse(QPointF(7, 12), 4.5, 4.5);
        p.drawLine(QPointF(11.5, 12), QPointF(22, 12));
        p.drawLine(QPointF(18, 12), QPointF(18, 16));
        p.drawLine(QPointF(21, 12), QPointF(21, 15));
        p.setBrush(accent);
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(7, 12), 1.6, 1.6);
    } else if (button == QLatin1String("BtnContact")) { // an envelope
        p.drawRect(QRectF(2, 6, 20, 13));
        p.drawPolyline(QPolygonF{{2, 6}, {12, 14}, {22, 6}});
    } else { // help: a question mark in a circle
        p.drawEllipse(QPointF(12, 12), 9.5, 9.5);
        QFont f;
        f.setPixelSize(13);
        f.setBold(true);
        p.setFont(f);
        p.setPen(accent);
        p.drawText(QRectF(2, 2, 20, 20), Qt::AlignCenter, QStringLiteral("?"));
    }
}
} // namespace

const QVector<ChineseGlyph>& chineseGlyphs()
{
    static const QVector<ChineseGlyph> table{
        {QStringLiteral("naural-stones.png"), QStringLiteral("sbVarnelle")},
        {QStringLiteral("my-stones.png"), QStringLiteral("BtnMyStones")},
        {QStringLiteral("my-suppliers.png"), QStringLiteral("BtnMySuppliers")},
        {QStringLiteral("Login.png"), QStringLiteral("BtnLogin")},
        {QStringLiteral("fair.png"), QStringLiteral("sbFair")},
        {QStringLiteral("help.png"), QStringLiteral("sbHelp")},
        {QStringLiteral("Bring-complaints.png"), QStringLiteral("Btncomplaints")},
        {QStringLiteral("ChineseToEnglish.png"), QStringLiteral("BtnChineseToEnglish")},
        {QStringLiteral("ContactChs.png"), QStringLiteral("BtnContact")},
    };
    return table;
}

QString buttonCaption(const QString& button, int languageIndex)
{
    const Caption c = captions().value(button, Caption{"", ""});
    return languageIndex == 1 ? QString::fromUtf8(c.cn) : QString::fromUtf8(c.en);
}

QImage buttonPicture(const QString& button, int languageIndex)
{
    const int width = languageIndex == 1 ? ChineseButtonWidth : ButtonWidth;
    QImage image(width, ButtonHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.translate(1, (ButtonHeight - 24) / 2.0);
    drawPictogram(p, button);
    p.restore();

    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x22, 0x33, 0x44));
    const QRectF textArea(26, 1, width - 26, ButtonHeight - 2);
    p.drawText(textArea, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, buttonCaption(button, languageIndex));
    return image;
}

QImage logoPicture()
{
    QImage image(149, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Three stacked slabs as the mark.
    const QColor slabs[] = {QColor(0x9a, 0x8c, 0x78), QColor(0xc8, 0xbc, 0xa8), QColor(0x5a, 0x6b, 0x7c)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(slabs[i]);
        p.drawRoundedRect(QRectF(4 + i * 3, 6 + i * 8, 24, 7), 2, 2);
    }
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Serif"), QStringLiteral("Georgia"), QStringLiteral("serif")});
    font.setPixelSize(18);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0x2f, 0x4f, 0x6f));
    p.drawText(QRectF(38, 0, 111, 35), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Varnelle"));
    return image;
}

} // namespace ToolGlyphs
