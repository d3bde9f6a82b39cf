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
// A country's name on the line of its flag, in the room the flag leaves.
void placeBesideFlag(CardRow& countryName)
{
    countryName.restOfLine = true;
    countryName.alignment = Qt::AlignLeft | Qt::AlignVCenter;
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
    placeBesideFlag(*row("CountryName"));
    CardRow* contact = view.createRow(QString(), CardRow::Kind::Button);
    contact->setObjectName(QStringLiteral("CardView_Supplier_Contact"));
    contact->captionVisible = false;
    contact->buttonPicture = contactButtonPicture();
    view.rowsChanged();
}

void arrangePrices(CardView& view)
{
    if (view.recordCount() == 0 || view.rowByField(QStringLiteral("PictureUrl_Pic")) == nullptr)
        return;
    auto row = [&](const char* field) { return view.rowByField(QString::fromLatin1(field)); };
    // One column, as the suppliers: the picture across the card, the title on
    // up to two lines, the date, the supplier (red), then flag and country.
    view.moveRow(row("PictureUrl_Pic"), 0);
    view.moveRow(row("Title"), 1);
    view.moveRow(row("UpdateTime1"), 2);
    view.moveRow(row("Name"), 3);
    view.moveRow(row("Country_Pic"), 4);
    view.moveRow(row("CountryName"), 5);
    row("PictureUrl_Pic")->lineCount = 5;
    row("Title")->lineCount = 2;
    row("Name")->lineCount = 2;
    row("Name")->textColor = QColor(Qt::red);
    row("Country_Pic")->width = 30;
    placeBesideFlag(*row("CountryName"));
    row("PricelistUrl")->visible = false;
    view.rowsChanged();
}

void arrangeBuyers(CardView& view)
{
    if (view.recordCount() == 0 || view.rowByField(QStringLiteral("PictureUrl_Pic")) == nullptr)
        return;
    auto row = [&](const char* field) { return view.rowByField(QString::fromLatin1(field)); };
    // One column: the picture across the card, the theme on up to three lines, then flag and country.
    view.moveRow(row("PictureUrl_Pic"), 0);
    view.moveRow(row("theme"), 1);
    view.moveRow(row("UpdateTime"), 2);
    view.moveRow(row("Country_Pic"), 3);
    view.moveRow(row("CountryName"), 4);
    row("OfferUrl")->visible = false;
    row("UpdateTime")->visible = false;
    row("PictureUrl_Pic")->lineCount = 5;
    row("theme")->lineCount = 3;
    row("Country_Pic")->width = 30;
    placeBesideFlag(*row("CountryName"));
    view.rowsChanged();
}

} // namespace ProductCards
