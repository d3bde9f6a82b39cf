#include "favourites/SupplierCountry.h"

namespace SupplierCountry {

QString portable(const QString& stored)
{
    // Written as "<cache>/country/" + id + ".jpg", ids having at most four
    // characters; either separator, as a file from another system may have it.
    const QString text = stored.trimmed();
    const qsizetype name = qMax(text.lastIndexOf(QLatin1Char('/')), text.lastIndexOf(QLatin1Char('\\'))) + 1;
    if (name == 0 || !text.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return stored;
    const QString id = text.mid(name, text.size() - name - 4);
    const QString folder = text.left(name - 1);
    const qsizetype folderName = qMax(folder.lastIndexOf(QLatin1Char('/')), folder.lastIndexOf(QLatin1Char('\\'))) + 1;
    if (id.size() > 4 || folder.mid(folderName).compare(QLatin1String("country"), Qt::CaseInsensitive) != 0)
        return stored;
    return id;
}

} // namespace SupplierCountry
