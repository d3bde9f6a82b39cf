#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

class ClientDataSet;
class QLabel;
class QWidget;

// Routines the windows share to prepare datasets for display and to copy a
// chosen record into a favourites table. No state of their own; all run on
// the main thread.
namespace CommonMethod {

// The last component of a path or address: "a\b/c\d.gif" gives "d.gif".
QString ExtractUrlFileName(const QString& url);

// Renders the HTML held in a text field as plain text, in place: the current
// record only, or every record. The cursor returns to where it was, also when
// a step raises; the last record written is left in edit mode.
void HtmlFieldToText(ClientDataSet& dataSet, const QString& fieldName, bool currentRecordOnly);

// Copies the current record of source into a new, unposted record of target,
// matching fields by their exact names: "Selected" is never copied,
// "InsertTime" is today's date as "yyyy-MM-dd ", empty source values are
// skipped, and short service date-times are stored as date-time values.
// 0 on success, -1 on failure (AppendRecordFrom also shows the error).
int AppendRecordFrom(ClientDataSet& target, ClientDataSet& source, QWidget* messageParent = nullptr);
int AppendCardRecordFrom(ClientDataSet& target, ClientDataSet& cardViewData);

// Recognises the portal's date-time form (2012-03-05T09:30:00+08:00): on
// success the text becomes "2012-03-05 09:30:00" and the result is true;
// otherwise the text is left as it came.
bool IsServiceDateTime(QString& text);

// Turns country numbers (texts of at most 4 characters) into the paths of
// their flag pictures: program folder + "country/" + number + ".jpg".
void SetCountryFlagPaths(ClientDataSet* dataSet, const QString& fieldName);

// Adds the composed display fields field1_1 .. field4_4 (see the source for
// the rules); does nothing when field1_1 exists already. Empty names = not given.
void AddDisplayFields(ClientDataSet& dataSet, const QString& field1, const QString& field2 = {},
                      const QString& field3 = {}, const QString& field4 = {});

// Rewrites a date field of every record as formatDisplayDate does.
void FormatDisplayDates(ClientDataSet* dataSet, const QString& fieldName);

// What a window tells the user when no browser opens an address, in the window's language.
struct AddressTexts
{
    QString notOpened; // the message above the address
    QString copy;      // the caption of the Copy button
};

// Opens a web address in the browser. Addresses come from the portal's
// answers: only http and https addresses are opened, never a local program or
// file. When no browser opens it (none installed), the user is shown the
// address to copy, over owner. True when the browser took it.
bool OpenUrl(QWidget* owner, const QString& url, const AddressTexts& texts);

// Opens a file this program wrote (a calendar) with the desktop's program for
// it; when there is none, the user is shown the file's path to copy.
bool OpenLocalFile(QWidget* owner, const QString& fileName, const AddressTexts& texts);

// Starts the single-picture worker: fetches Url (relative to the portal's
// base URL) into folder + fileName unless the file exists, then shows it in
// image. Returns at once; the worker frees itself.
void StartPictureLoad(QLabel* image, const QString& url, const QString& folder, const QString& fileName);

// The end of the program: asks the single-picture workers still running to
// stop and joins them, waiting at most waitMs in all. True when none is left.
bool StopPictureLoads(int waitMs);

// Appends "-" to a field of every record.
void AppendDash(ClientDataSet* dataSet, const QString& fieldName);

// Sets target of every record to the countdown ("DaysToGo": "<n> days to go") for the date in dateField.
void FillDaysToGo(ClientDataSet* dataSet, const QString& targetField, const QString& dateField);

// Fetches the missing country flags 0..237 and waits for them, within boundMs
// (see CountryFlagFetch, which the windows use to fetch them in the
// background). Failures are swallowed. For tools and benchmarks that need the
// flags before they go on; a window never calls it.
inline constexpr int FlagFetchBoundMs = 4000;
void FetchCountryFlags(int boundMs = FlagFetchBoundMs);

// --- date texts, as the display routines read them ---

// Reads "yyyy-m-d" with an optional " h:m[:s]"; separator is the date separator.
// Raises Exception when the text is not such a date.
QDateTime parseLocalDateTime(const QString& text, QChar separator = QLatin1Char('-'));
// The same, trying "-" first and "/" second, as the display routines do.
QDateTime parseDisplayDate(const QString& text);
QString formatDisplayDate(const QDate& date); // "Mar 05,2012", in Chinese "2012年3月5日" (DateText)

// Overridable clock, for tests.
void setClock(std::function<QDateTime()> now);
QDateTime now();

} // namespace CommonMethod
