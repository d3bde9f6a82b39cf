#include "catalogue/ProductTabs.h"

#include "catalogue/ProductCards.h"
#include "services/CorvantaServiceSoap.h"

namespace {
constexpr int ListLength = 20; // entries the portal sends for one list

ProductTab suppliers()
{
    ProductTab tab;
    tab.operation = QStringLiteral("GetProductList");
    tab.answerFile = QStringLiteral("Supplier");
    tab.caption = QStringLiteral("Suppliers");
    tab.captionKey = QStringLiteral("TabSuppliers");
    tab.noneKey = QStringLiteral("NoSupplier");
    tab.viewName = QStringLiteral("CardView_Supplier");
    tab.priorName = QStringLiteral("sBitBtn1");
    tab.nextName = QStringLiteral("sBitBtn2");
    tab.shownFields = QStringLiteral("productname,name,Country,CountryName,productUrl,Selected");
    tab.pictureFields = QStringLiteral("Picture,Country");
    tab.linkField = QStringLiteral("productUrl");
    tab.trimsCondition = true;
    // The list the window opens on: loaded at once, and again on the timer while it still says "loading".
    tab.timerReloads = true;
    tab.retry = ProductTab::Retry::CallAgain;
    // Suppliers are asked for in the stone's country too.
    tab.ask = [](const CorvantaServiceSoap& service, const QString& condition, const QString& countryId) {
        service.GetProductList(ListLength, condition, countryId);
    };
    tab.arrangeCards = ProductCards::arrangeSuppliers;
    return tab;
}

ProductTab prices()
{
    ProductTab tab;
    tab.operation = QStringLiteral("GetPriceList");
    tab.answerFile = QStringLiteral("Price");
    tab.caption = QStringLiteral("Prices");
    tab.captionKey = QStringLiteral("TabPrices");
    tab.noneKey = QStringLiteral("NoPrice");
    tab.viewName = QStringLiteral("CardView_Price");
    tab.priorName = QStringLiteral("sBitBtn3");
    tab.nextName = QStringLiteral("sBitBtn4");
    tab.shownFields = QStringLiteral("Title,UpdateTime1,CountryName,Name,PricelistUrl");
    tab.pictureFields = QStringLiteral("PictureUrl,Country");
    tab.htmlField = QStringLiteral("PricelistUrl");
    tab.dateField = QStringLiteral("UpdateTime1");
    tab.linkField = QStringLiteral("PricelistUrl");
    tab.ask = [](const CorvantaServiceSoap& service, const QString& condition, const QString&) {
        service.GetPriceList(ListLength, condition);
    };
    tab.arrangeCards = ProductCards::arrangePrices;
    return tab;
}

ProductTab buyers()
{
    ProductTab tab;
    tab.operation = QStringLiteral("GetBuyLeadList");
    tab.answerFile = QStringLiteral("Buyer");
    tab.caption = QStringLiteral("Buyers");
    tab.captionKey = QStringLiteral("TabBuyers");
    tab.noneKey = QStringLiteral("NoBuyer");
    tab.viewName = QStringLiteral("CardView_Buyer");
    tab.priorName = QStringLiteral("sBitBtn5");
    tab.nextName = QStringLiteral("sBitBtn6");
    tab.shownFields = QStringLiteral("theme,CountryName,UpdateTime,OfferUrl");
    tab.pictureFields = QStringLiteral("PictureUrl,Country");
    tab.dateField = QStringLiteral("updatetime");
    tab.linkField = QStringLiteral("OfferUrl");
    tab.ask = [](const CorvantaServiceSoap& service, const QString& condition, const QString&) {
        service.GetBuyLeadList(ListLength, condition);
    };
    tab.arrangeCards = ProductCards::arrangeBuyers;
    return tab;
}
} // namespace

QString ProductTab::conditionFor(const QString& stoneName) const
{
    return trimsCondition ? stoneName.trimmed() : stoneName;
}

namespace ProductTabs {

const std::array<ProductTab, Count>& table()
{
    static const std::array<ProductTab, Count> tabs{suppliers(), prices(), buyers()};
    return tabs;
}

} // namespace ProductTabs
