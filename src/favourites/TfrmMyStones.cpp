#include "favourites/TfrmMyStones.h"

#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QHBoxLayout>
#include <QPushButton>

TfrmMyStones::TfrmMyStones(QWidget* parent, QProgressBar* mainProgress)
    : TfrmFavourites(parent, mainProgress, FavouritesTable::stones(),
                     {QStringLiteral("frmMyStones"), QStringLiteral("CardView_MyStone"), QStringLiteral("sbMyStoneDel"),
                      QStringLiteral("sbMyStoneExport"), QStringLiteral("sbMyStoneImport"), QStringLiteral("Pic_Pic"),
                      QStringLiteral("Nodatatodisplay"), QStringLiteral("No data to display"),
                      QStringLiteral("Pic,CountryID")})
{
    CardView_MyStone = cardView();
    sbMyStoneDel = deleteButton();
    sbMyStoneCompare = new QPushButton(QStringLiteral("Compare"), this);
    sbMyStoneCompare->setObjectName(QStringLiteral("sbMyStoneCompare"));
    buttonRow()->insertWidget(buttonRow()->indexOf(sbMyStoneDel), sbMyStoneCompare);
    connect(sbMyStoneCompare, &QPushButton::clicked, this, &TfrmMyStones::sbMyStoneCompareClick);
    applyLanguage();
    ShowData();
}

TfrmMyStones::~TfrmMyStones() = default;

void TfrmMyStones::prepare(ClientDataSet& data) const
{
    if (LanguageFlag == 1)
        CommonMethod::AddDisplayFields(data, QStringLiteral("MaterialName"), QStringLiteral("CountryName"), QString(),
                                       QStringLiteral("MaterialName_CN"));
    else
        CommonMethod::AddDisplayFields(data, QStringLiteral("MaterialName"), QStringLiteral("CountryName_en"));
}

QString TfrmMyStones::shownFields() const
{
    return LanguageFlag == 1 ? QStringLiteral("MaterialName_1,CountryName_2,CountryName_4,Selected,InsertTime")
                             : QStringLiteral("MaterialName_1,CountryName_en_2,CountryName_en_4,Selected,InsertTime");
}

void TfrmMyStones::ArrangeCards()
{
    CardView* view = CardView_MyStone;
    CardRow* picture = view->rowByField(QStringLiteral("Pic_Pic"));
    if (!picture || view->rowIndex(picture) == 0)
        return; // arranged already
    // Resulting order: picture, stone name, check box, flag, country and
    // catalogue, then the two hidden rows (the empty fourth field, InsertTime).
    view->moveRow(picture, 0);
    if (CardRow* added = view->rowByField(QStringLiteral("InsertTime")))
        added->visible = false;
    if (CardRow* flag = view->rowByField(QStringLiteral("CountryID_Pic"))) {
        view->moveRow(flag, 2);
        flag->width = 30;
    }
    const QString empty = LanguageFlag == 1 ? QStringLiteral("CountryName_4") : QStringLiteral("CountryName_en_4");
    if (CardRow* hidden = view->rowByField(empty))
        hidden->visible = false;
    if (CardRow* selected = view->rowByField(QStringLiteral("Selected"))) {
        view->moveRow(selected, 2);
        selected->width = 30;
    }
    // One column, as in the catalogue: the picture across the card, the name on up to two lines.
    view->row(0)->lineCount = 8;
    if (view->rowCount() > 1)
        view->row(1)->lineCount = 2;
    view->rowsChanged();
}

void TfrmMyStones::CardView_MyStoneCellClick(int record, int rowIndex)
{
    CardRow* row = CardView_MyStone->row(rowIndex);
    if (!row || row->kind != CardRow::Kind::Picture)
        return;
    if (!moveToCard(record))
        return;
    WindowLinks::instance().requestProduct(this, pager()->Cds(), OnLine);
}

void TfrmMyStones::sbMyStoneCompareClick()
{
    QVector<qint64> ticked;
    const ClientDataSet* page = CardView_MyStone->dataSet();
    if (page && page->isActive()) {
        const int selected = page->fieldIndex(QStringLiteral("Selected"));
        const int key = page->fieldIndex(QStringLiteral("MaterialID"));
        for (int r = 0; selected >= 0 && key >= 0 && r < page->recordCount(); ++r) {
            bool ok = false;
            const qint64 id = page->textAt(r, key).trimmed().toLongLong(&ok);
            if (page->valueAt(r, selected).toInt() == 1 && ok && !ticked.contains(id))
                ticked.append(id);
        }
    }
    WindowLinks::instance().requestCompare(this, ticked);
}
