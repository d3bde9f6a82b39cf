#pragma once

#include "localdb/SqlCondition.h"
#include "localdb/SqlSelect.h"

#include <QString>
#include <QVector>

#include <utility>

// The catalogue's queries, built from what the user chose. Every typed text
// and every chosen value is bound as a parameter, never spliced.
namespace StoneSearch {

// One chosen filter: a column of the stone view and the value it must equal.
struct Filter
{
    QString field;
    QString value;
};

// Column names by language: Chinese uses the plain names, English the "_en" ones.
QString countryField(bool chinese);
QString catalogField(bool chinese);
QString colorField(bool chinese);

// The search: stones whose name contains the Latin part of name and whose
// Chinese name contains its Chinese part (each part trimmed; an absent name
// matches all), whose picture is not a ".gif", equal to every filter, newest
// release first (then by MaterialID, so equal dates keep one order).
// chinesePart/latinPart are the name split by character width.
struct Search
{
    bool nameGiven = false;
    QString chinesePart;
    QString latinPart;
    QVector<Filter> filters;
};

// The search over the catalogue, every row checked.
SqlSelect searchQuery(const Search& search);

// The same search over the search index's "stones" table (see
// dovra/StoneNameIndex.h), which holds the stones in the search's order: the
// stones marked shown, the same name and filter conditions, and, when the
// name is long enough for the name index, the rows narrowed to the names it
// finds. Selects MaterialID, ordered by pos. withNames false: the name index
// is not there yet, the name is checked on each row of "stones" instead.
SqlSelect indexQuery(const Search& search, bool withNames = true);

// The name index's column ("latin" or "cn") and text for a search: the
// longer trimmed part of the name, the one that narrows the rows most.
std::pair<QString, QString> indexLookup(const QString& chinesePart, const QString& latinPart);

// At most ten names containing the typed text (in the name or the Chinese
// name), within the filters, of stones the search shows (no ".gif" picture),
// the first in the search's order (newest release
// first, then by MaterialID). throughIndex: the same
// over the search index's "stones" table, which holds these columns as the
// catalogue does, narrowed to the rows the name index finds when the text is
// long enough for it and withNames.
SqlSelect suggestionQuery(const QString& typed, const QVector<Filter>& filters, bool throughIndex = false,
                          bool withNames = true);

// The text of a suggestion: the name in English; the Chinese name directly followed by the name in Chinese.
QString suggestionEntry(const QString& name, const QString& chineseName, bool chinese);

} // namespace StoneSearch
