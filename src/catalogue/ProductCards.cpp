#include "catalogue/ProductCards.h"

#include "platform/ProgramFolder.h"
#include "ui/CardView.h"
#include "ui/SharedState.h"

#include <QPainter>

namespace {
QPixmap contactButtonPicture()
{
    const QString file = ProgramFolder::file(LanguageFlag == 1 ? QStringLiteral("icon/ContectUsChs.bmp")
                                                               : QStringLiteral("icon/ContectUs.bmp"));
    QPixmap picture(file);
    if (!picture.isNull())
        return picture;
    // Drawn when the delivered picture is missing: an envelope and the caption.
    QPixmap drawn(86, 20);
    drawn.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x2f, 0x4f, 0x6f));
    p.drawRect(3, 5, 14, 10);
    p.drawPolyline(QPolygon{{3, 5}, {10, 11}, {17, 5}});
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(QRect(21, 0, 65, 20), Qt::AlignVCenter | Qt::AlignLeft,
               LanguageFlag == 1 ? QStringLiteral("联系供应商") : QStringLiteral("Contact"));
    return drawn;
}
} // namespace

namespace ProductCards {

void arrangeSuppliers(CardView& view)
{
    if (view.recordCount() == 0 || view.rowByField(QStringLiteral("Picture_Pic")) == nullptr)
        return;
    auto row = [&](const char* field) { return view.rowByField(QString::fromLatin1(field)); };
    row("productUrl")->visible = false;
    row("Country")->visible = false;
    CardRow* picture = row("Picture_Pic");
    picture->lineCount = 5;
    view.moveRow(picture, 0);
    view.moveRow(row("productname"), 1);
    view.moveRow(row("name"), 2);
    view.moveRow(row("CountryName"), 3);
    view.moveRow(row("Country_Pic"), 3);
    view.moveRow(row("Selected"), 3);
    row("Selected")->editable = true;
    row("Country_Pic")->width = 30;
    row("Selected")->width = 30;
    // One column: the picture across the card, the product on up to two lines, then the company.
    row("productname")->lineCount = 2;
    row("name")->textColor = QColor(Qt::red);
    row("CountryName")->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    CardRow* contact = view.createRow(QString(), CardRow::Kind::Button);
    contact->setObjectName(QStringLiteral("CardView_Supplier_Contact"));
    contact->captionVisible = false;
    contact->buttonPicture = contactButtonPicture();
    view.rowsChanged();
}

void arrangePrices(CardView& view)
{
    if (view.recordCount() == 0 || view.rowCount() < 7)
        return;
    CardRow* picture = view.row(5); // PictureUrl_Pic
    CardRow* flag = view.row(6);    // Country_Pic
    view.moveRow(picture, 0);
    picture->lineCount = 6;
    CardRow* title = view.rowByField(QStringLiteral("Title"));
    title->beginsLayer = true;
    title->width = 150;
    view.moveRow(flag, 3);
    view.rowByField(QStringLiteral("UpdateTime1"))->beginsLayer = false;
    CardRow* name = view.rowByField(QStringLiteral("Name"));
    name->textColor = QColor(Qt::red);
    view.moveRow(name, 3);
    view.row(4)->beginsLayer = true; // the flag
    view.rowByField(QStringLiteral("PricelistUrl"))->visible = false;
    view.rowByField(QStringLiteral("CountryName"))->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    view.rowsChanged();
}

void arrangeBuyers(CardView& view)
{
    if (view.recordCount() == 0 || view.rowByField(QStringLiteral("PictureUrl_Pic")) == nullptr)
        return;
    auto row = [&](const char* field) { return view.rowByField(QString::fromLatin1(field)); };
    view.moveRow(row("PictureUrl_Pic"), 0);
    view.moveRow(row("theme"), 1);
    view.moveRow(row("UpdateTime"), 2);
    view.moveRow(row("Country_Pic"), 3);
    view.moveRow(row("CountryName"), 4);
    row("OfferUrl")->visible = false;
    row("PictureUrl_Pic")->lineCount = 6;
    row("theme")->beginsLayer = true;
    row("UpdateTime")->visible = false;
    row("Country_Pic")->beginsLayer = true;
    row("CountryName")->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    view.rowsChanged();
}

} // namespace ProductCards
