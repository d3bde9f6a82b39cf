#include "catalogue/DictionaryStoneName.h"

#include "catalogue/StoneFinder.h"
#include "catalogue/StoneSearch.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"

#include <QRegularExpression>
#include <QStringList>

namespace DictionaryStoneName {

namespace {

// The surface finishes the trade writes after a stone's name, longer ones
// first where one ends another ("Sawn Cut" before "Cut" would matter).
const QStringList& finishes()
{
    static const QStringList list{
        QStringLiteral("Bush Hammered"), QStringLiteral("Sandblasted"), QStringLiteral("Split Face"),
        QStringLiteral("Sawn Cut"),      QStringLiteral("Leathered"),   QStringLiteral("Chiselled"),
        QStringLiteral("Antiqued"),      QStringLiteral("Polished"),    QStringLiteral("Brushed"),
        QStringLiteral("Tumbled"),       QStringLiteral("Flamed"),      QStringLiteral("Honed")};
    return list;
}

// Whether the catalogue's own search of this name (no filters) finds a stone.
bool searchFinds(const QString& name)
{
    StoneSearch::Search search;
    search.nameGiven = true;
    search.latinPart = name;
    return StoneFinder::count(search) > 0;
}

// The name of the newest shown stone whose other names include name.
QString stoneCalled(const QString& name)
{
    SqlSelect query(QStringLiteral("StoneInfo_View"));
    query.columns({QStringLiteral("MaterialName"), QStringLiteral("Synonyms")})
        .where(SqlCondition::contains(QStringLiteral("Synonyms"), name))
        .orderBy(QStringLiteral("ReleaseDate"), Qt::DescendingOrder)
        .orderBy(QStringLiteral("MaterialID"));
    ClientDataSet rows;
    LocalDb::read(LocalDb::StoneData, rows, query);
    static const QRegularExpression separator(QStringLiteral("[,;]"));
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString stone = rows.textAt(r, 0).trimmed();
        const QStringList others = rows.textAt(r, 1).split(separator);
        for (const QString& other : others) {
            if (other.trimmed().compare(name, Qt::CaseInsensitive) == 0 && !stone.isEmpty() && searchFinds(stone))
                return stone;
        }
    }
    return {};
}

// The name to search for, without looking at finishes; empty when there is none.
QString found(const QString& name)
{
    if (searchFinds(name))
        return name;
    return stoneCalled(name);
}

} // namespace

QString withoutFinish(const QString& englishName)
{
    const QString name = englishName.trimmed();
    for (const QString& finish : finishes()) {
        if (name.size() > finish.size() && name.endsWith(finish, Qt::CaseInsensitive) &&
            name.at(name.size() - finish.size() - 1).isSpace())
            return name.left(name.size() - finish.size()).trimmed();
    }
    return {};
}

QString catalogueName(const QString& englishName)
{
    const QString name = englishName.trimmed();
    if (name.isEmpty())
        return name;
    QString result = found(name);
    if (result.isEmpty()) {
        const QString plain = withoutFinish(name);
        if (!plain.isEmpty())
            result = found(plain);
    }
    return result.isEmpty() ? name : result;
}

} // namespace DictionaryStoneName
