#include "favourites/TfrmFavourites.h"

#include "favourites/CsvReader.h"
#include "favourites/FavouritesExport.h"
#include "favourites/FavouritesImport.h"
#include "favourites/FavouritesLog.h"
#include "favourites/FavouritesRemoval.h"
#include "localdb/LocalDb.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/PagerBar.h"
#include "ui/SetViewPage.h"

#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr int PerPage = 10;
constexpr int InsertTimeRow = 6; // the card row holding when the favourite was added
constexpr int RefusalsShown = 5;
} // namespace

TfrmFavourites::TfrmFavourites(QWidget* parent, QProgressBar* mainProgress, FavouritesTable table, Layout layout)
    : TfrmInherit(parent, QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Brisova")),
      m_table(std::move(table)), m_layout(std::move(layout)), m_mainProgress(mainProgress)
{
    setObjectName(m_layout.windowName);
    buildWindow();
    applyLanguage();
    const QString empty = translate(m_layout.emptyKey);
    m_view->setEmptyText(empty.isEmpty() ? m_layout.emptyText : empty);
}

TfrmFavourites::~TfrmFavourites() = default;

void TfrmFavourites::buildWindow()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);

    m_view = new CardView(this);
    m_view->setObjectName(m_layout.viewName);
    m_view->setCardWidth(180);
    m_view->setEmptyText(m_layout.emptyText);
    m_view->setHintProvider([this](int record, CardRow* row) { return GridGetCellHint(record, row); });
    column->addWidget(m_view, 1);

    PageConspan = PagerBar::build(this);

    auto* bottom = new QHBoxLayout;
    m_buttonRow = bottom;
    bottom->addWidget(PageConspan);
    bottom->addStretch(1);
    auto addButton = [&](const QString& name, const QString& caption, void (TfrmFavourites::*handler)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, handler);
        bottom->addWidget(b);
        return b;
    };
    m_export = addButton(m_layout.exportName, QStringLiteral("Export…"), &TfrmFavourites::exportClick);
    m_import = addButton(m_layout.importName, QStringLiteral("Import…"), &TfrmFavourites::importClick);
    m_delete = addButton(m_layout.deleteName, QStringLiteral("Delete"), &TfrmFavourites::deleteTickedCards);
    m_delete->setEnabled(false);
    m_export->setEnabled(false);
    column->addLayout(bottom);

    connect(m_view, &CardView::cellClicked, this, [this](int record, int rowIndex) { cellClicked(record, rowIndex); });
}

void TfrmFavourites::ShowData()
{
    DiagnosticLog::note(lcFavourites(), QStringLiteral("Action=>%1 ShowData").arg(objectName()));
    ClientDataSet* previous = m_data;
    m_data = new ClientDataSet(this);
    delete previous;
    m_rows = DataPacket{};
    if (!m_pager)
        m_pager = new SetViewPage(this);
    try {
        LocalDb::readTable(LocalDb::UserData, *m_data, SqlSelect(m_table.table));
        m_rows = m_data->data();
        prepare(*m_data);
    } catch (const Exception& e) {
        // The list stays empty; the error is the database's own message.
        m_data->close();
        MessageBox::error(this, e.message());
    }
    if (m_data->isActive())
        m_data->first();
    m_pager->init(m_view, m_data, PerPage, shownFields(), m_layout.pictureFields, PageConspan, m_mainProgress,
                  QString(), OnLine, 0, QString());
    const bool any = m_data->isActive() && !m_data->isEmpty();
    m_delete->setEnabled(any);
    m_export->setEnabled(any);
    if (m_view->rowCount() > 0 && m_view->recordCount() > 0)
        ArrangeCards();
}

QString TfrmFavourites::GridGetCellHint(int record, CardRow* row) const
{
    if (!row || row->fieldName.compare(m_layout.pictureField, Qt::CaseInsensitive) != 0)
        return {};
    ClientDataSet* page = m_view->dataSet();
    CardRow* added = m_view->row(InsertTimeRow);
    if (!page || !page->isActive() || !added)
        return {};
    return translate(QStringLiteral("AddTime")) + page->textAt(record, page->fieldIndex(added->fieldName));
}

bool TfrmFavourites::moveToCard(int record) const
{
    if (!m_pager || !m_pager->Cds() || !m_pager->Cds()->isActive() || m_pager->Cds()->isEmpty())
        return false;
    const int recNo = m_pager->APageIndex * m_pager->APerPageItemCount + record + 1;
    if (record < 0 || recNo > m_pager->Cds()->recordCount())
        return false;
    m_pager->Cds()->setRecNo(recNo);
    return true;
}

void TfrmFavourites::deleteTickedCards()
{
    // The keys of the ticked cards of the shown page, not their positions:
    // the table is read afresh for the deletion, so whatever was read or
    // saved in between (a product window saving a supplier) cannot move it.
    ClientDataSet* page = m_view->dataSet();
    QVariantList keys;
    if (page && page->isActive()) {
        const int selected = page->fieldIndex(QStringLiteral("Selected"));
        const int key = page->fieldIndex(m_table.deleteKey);
        for (int r = 0; selected >= 0 && key >= 0 && r < page->recordCount(); ++r) {
            const QVariant tick = page->valueAt(r, selected);
            if (!tick.isNull() && tick.toInt() == 1)
                keys.append(page->valueAt(r, key));
        }
    }
    if (keys.isEmpty())
        return;
    const QString question =
        translate(m_table.table == FavouritesTable::stones().table ? QStringLiteral("DeleteStonesQuestion")
                                                                   : QStringLiteral("DeleteSuppliersQuestion"));
    if (!MessageBox::question(this, question.arg(keys.size())))
        return;
    DiagnosticLog::note(lcFavourites(),
                        QStringLiteral("Action=>%1 delete %2 favourites").arg(objectName()).arg(keys.size()));
    try {
        FavouritesRemoval::remove(m_table, keys);
    } catch (const Exception& e) {
        ShowData();
        MessageBox::error(this, e.message());
        return;
    }
    ShowData();
    MessageBox::information(this, translate(QStringLiteral("DeleteSuccess")));
}

void TfrmFavourites::openAddress(const QString& url)
{
    CommonMethod::OpenUrl(this, url,
                          {translate(QStringLiteral("AddressNotOpened")), translate(QStringLiteral("CopyAddress"))});
}

QString TfrmFavourites::exportFileSuggestion() const
{
    return m_table.table + QDate::currentDate().toString(QStringLiteral("-yyyy-MM-dd")) + QStringLiteral(".csv");
}

void TfrmFavourites::exportClick()
{
    const QString path = FileDialogs::listFileName(this, FileDialogs::ListFile::Save, exportFileSuggestion());
    if (path.isEmpty())
        return;
    try {
        FavouritesExport::writeFile(path, m_rows);
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
        return;
    }
    MessageBox::information(
        this, translate(QStringLiteral("ExportDone")).arg(m_rows.records.size()).arg(QDir::toNativeSeparators(path)));
}

void TfrmFavourites::importClick()
{
    const QString path = FileDialogs::listFileName(this, FileDialogs::ListFile::Open, QString());
    if (path.isEmpty())
        return;
    DiagnosticLog::note(lcFavourites(), QStringLiteral("Action=>%1 import").arg(objectName()));
    FavouritesImport::Result result;
    try {
        result = FavouritesImport::runFile(m_table, path);
    } catch (const CsvError& e) {
        MessageBox::error(this, translate(QStringLiteral("ImportMalformed")) + QLatin1Char('\n') + e.message());
        return;
    } catch (const Exception& e) {
        ShowData();
        MessageBox::error(this, translate(QStringLiteral("ImportFailed")) + QLatin1Char('\n') + e.message());
        return;
    }
    ShowData();
    QString text =
        translate(QStringLiteral("ImportDone")).arg(result.added).arg(result.skipped).arg(result.refused.size());
    for (int i = 0; i < result.refused.size() && i < RefusalsShown; ++i)
        text += QStringLiteral("\nLine %1: %2").arg(result.refused[i].line).arg(result.refused[i].reason);
    if (result.refused.size() > RefusalsShown)
        text += QStringLiteral("\n…");
    MessageBox::information(this, text);
}
