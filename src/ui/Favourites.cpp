#include "ui/Favourites.h"

#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"

namespace Favourites {

Result addIfMissing(const QString& table, const QString& keyField, const QString& keyValue, ClientDataSet& source,
                    Source kind, QWidget* messageParent)
{
    ClientDataSet rows;
    LocalDb::readTable(LocalDb::UserData, rows, SqlSelect(table));
    // The key is a value from the catalogue or the portal: a quote in it is written twice.
    QString quoted = keyValue;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    rows.setFilter(keyField + QStringLiteral("='") + quoted + QLatin1Char('\''));
    rows.setFiltered(true);
    if (!rows.isEmpty())
        return Result::AlreadyThere;
    std::unique_ptr<ClientDataSet> change = LocalDb::changeDataSet();
    const int copied = kind == Source::CardView ? CommonMethod::AppendCardRecordFrom(*change, source)
                                                : CommonMethod::AppendRecordFrom(*change, source, messageParent);
    if (copied != 0)
        return Result::NotCopied;
    change->checkBrowseMode();
    LocalDb::save(*change, keyField);
    return Result::Added;
}

void addTickedCards(QWidget* parent, ClientDataSet* page, const TickedCards& what,
                    const std::function<QString(const QString&)>& translate)
{
    int ticked = 0;
    int failed = 0;
    try {
        LocalDb::select(LocalDb::UserData);
        if (page && page->isActive()) {
            const int selected = page->fieldIndex(QStringLiteral("Selected"));
            for (int r = 0; r < page->recordCount(); ++r) {
                if (selected < 0 || page->valueAt(r, selected).toInt() != 1)
                    continue;
                page->setRecNo(r + 1);
                if (addIfMissing(what.table, what.keyField, page->text(what.cardKeyField), *page, Source::CardView) ==
                    Result::NotCopied)
                    ++failed;
                ++ticked;
            }
        }
    } catch (const Exception& e) {
        MessageBox::error(parent, e.message());
        return;
    }
    if (failed > 0) {
        MessageBox::error(parent, translate(QStringLiteral("Addfailed")));
        return;
    }
    MessageBox::information(parent, translate(ticked == 0 ? what.noneTickedKey : what.addedKey));
}

} // namespace Favourites
