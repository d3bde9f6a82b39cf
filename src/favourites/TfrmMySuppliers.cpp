#include "favourites/TfrmMySuppliers.h"

#include "favourites/SupplierAddress.h"
#include "platform/PortalConfig.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/SetViewPage.h"

#include <QPushButton>

namespace {
// The content style of the company name.
const QColor RedWhite(Qt::red);
} // namespace

TfrmMySuppliers::TfrmMySuppliers(QWidget* parent, QProgressBar* mainProgress)
    : TfrmFavourites(parent, mainProgress, FavouritesTable::suppliers(),
                     {QStringLiteral("frmMySuppliers"), QStringLiteral("CardView_MySupplier"),
                      QStringLiteral("sbSupplierDelete"), QStringLiteral("sbSupplierExport"),
                      QStringLiteral("sbSupplierImport"), QStringLiteral("Picture_Pic"), QStringLiteral("NoSupplier"),
                      QStringLiteral("No Supplier"), QStringLiteral("Picture,Country")})
{
    CardView_MySupplier = cardView();
    sbSupplierDelete = deleteButton();
    ShowData();
}

TfrmMySuppliers::~TfrmMySuppliers() = default;

void TfrmMySuppliers::showEvent(QShowEvent* event)
{
    TfrmFavourites::showEvent(event);
    ShowData();
}

void TfrmMySuppliers::prepare(ClientDataSet& data) const
{
    CommonMethod::SetCountryFlagPaths(&data, QStringLiteral("Country"));
    CommonMethod::AddDisplayFields(data, QStringLiteral("ProductName"), QString(), QStringLiteral("Name"));
}

QString TfrmMySuppliers::shownFields() const
{
    return QStringLiteral("ProductName_1,Name_3,CountryName,Selected,InsertTime");
}

void TfrmMySuppliers::ArrangeCards()
{
    CardView* view = CardView_MySupplier;
    CardRow* picture = view->rowByField(QStringLiteral("Picture_Pic"));
    if (!picture || view->rowIndex(picture) == 0)
        return; // arranged already
    // Resulting order: picture, product name, company name (red), check box,
    // flag, country name, hidden insert time.
    view->moveRow(picture, 0);
    if (CardRow* added = view->rowByField(QStringLiteral("InsertTime")))
        added->visible = false;
    CardRow* name = view->rowByField(QStringLiteral("Name_3"));
    CardRow* flag = view->rowByField(QStringLiteral("Country_Pic"));
    CardRow* selected = view->rowByField(QStringLiteral("Selected"));
    if (CardRow* product = view->rowByField(QStringLiteral("ProductName_1")))
        view->moveRow(product, 1);
    if (name)
        view->moveRow(name, 2);
    if (flag)
        view->moveRow(flag, 3);
    if (selected)
        view->moveRow(selected, 3);
    if (selected)
        selected->width = 30;
    if (flag)
        flag->width = 30;
    // One column: the picture across the card, the product name on up to two lines.
    view->row(0)->lineCount = 7;
    if (view->rowCount() > 1)
        view->row(1)->lineCount = 2;
    if (name)
        name->textColor = RedWhite;
    view->rowsChanged();
}

void TfrmMySuppliers::CardView_MySupplierCellClick(int record, int rowIndex)
{
    if (rowIndex != 0 || !moveToCard(record))
        return;
    const QString url =
        SupplierAddress::resolve(pager()->Cds()->text(QStringLiteral("companyurl")), PortalConfig::baseUrl());
    if (url.isEmpty())
        return;
    openAddress(url);
}
