/*
 * Helpers for the UI that rewrite dataset fields in place: dates, flag picture paths, HTML turned
 * to text, extra display columns, dashes and days-to-go. They also copy a record from one dataset
 * into another, open web addresses or local files, and keep the single-picture workers. Every
 * time-dependent result reads now(), which setClock can replace. The loops start at first() and
 * step with next(), and most end with checkBrowseMode() to close the last edit.
 */
#include "ui/CommonMethod.h"

#include "imbrel/Imbrel.h"
#include "platform/Browser.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "platform/DateText.h"
#include "platform/DiagnosticLog.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "services/RGetImage.h"
#include "ui/CountryFlagFetch.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/UiLog.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>

namespace CommonMethod {

namespace {
// Function-local static holding the replaceable clock; it stays empty until setClock assigns one,
// so now() falls back to the system time.
std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> c;
    return c;
}

// Suspends a dataset's control notifications for a scope, also on exceptions.
class ControlsDisabled
{
public:
    explicit ControlsDisabled(ClientDataSet& ds) : m_ds(ds) { m_ds.disableControls(); }
    ~ControlsDisabled() { m_ds.enableControls(); }

private:
    // Held by reference and not owned: the dataset must outlive the guard.
    ClientDataSet& m_ds;
};
} // namespace

// Passing an empty function makes now() use the system time again.
void setClock(std::function<QDateTime()> c)
{
    clock() = std::move(c);
}

QDateTime now()
{
    return clock() ? clock()() : QDateTime::currentDateTime();
}

// Keeps the text after the last '/' and then after the last '\\'. For example "a/b\\c.jpg" becomes
// "b\\c.jpg" and then "c.jpg". A trailing separator yields an empty name.
QString ExtractUrlFileName(const QString& url)
{
    QString rest = url;
    int slash;
    while ((slash = rest.indexOf(QLatin1Char('/'))) >= 0)
        rest = rest.mid(slash + 1);
    while ((slash = rest.indexOf(QLatin1Char('\\'))) >= 0)
        rest = rest.mid(slash + 1);
    return rest;
}

// Accepts a four-digit year, a one- or two-digit month and day, and optionally hours:minutes with
// optional seconds, surrounded by optional whitespace. It throws Exception on anything else.
QDateTime parseLocalDateTime(const QString& text, QChar separator)
{
    // Escaped so that a separator such as '.' or '/' matches only itself in the pattern.
    const QString sep = QRegularExpression::escape(QString(separator));
    const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{4})%1(\\d{1,2})%1(\\d{1,2})"
                                                    "(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?\\s*$")
                                         .arg(sep));
    const QRegularExpressionMatch m = pattern.match(text);
    if (m.hasMatch()) {
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // No time part gives midnight. A missing seconds group is captured empty, and toInt()
        // turns that into 0.
        const QTime time = m.captured(4).isEmpty()
                               ? QTime(0, 0)
                               : QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        // Out-of-range parts such as month 13 or hour 25 fail isValid() and reach the throw.
        if (date.isValid() && time.isValid())
            return QDateTime(date, time);
    }
    throw Exception(QStringLiteral("'%1' is not a valid date").arg(text));
}

// Tries '-' first. On failure every '-' becomes '/' and the text is parsed again, so mixed
// separators also pass. A second failure propagates.
QDateTime parseDisplayDate(const QString& text)
{
    try {
        return parseLocalDateTime(text, QLatin1Char('-'));
    } catch (const Exception&) {
        QString slashed = text;
        slashed.replace(QLatin1Char('-'), QLatin1Char('/'));
        return parseLocalDateTime(slashed, QLatin1Char('/'));
    }
}

QString formatDisplayDate(const QDate& date)
{
    return DateText(LanguageFlag).format(date);
}

// Needs a '+' offset and drops everything from it onward, then turns the first 'T' into a space.
// For example "yyyy-MM-ddThh:mm:ss+hh:mm" becomes "yyyy-MM-dd hh:mm:ss". The text is rewritten
// only when the result parses; otherwise it is left untouched and false is returned.
bool IsServiceDateTime(QString& text)
{
    const int plus = text.indexOf(QLatin1Char('+'));
    if (plus < 0)
        return false;
    QString shortened = text.left(plus);
    const int t = shortened.indexOf(QLatin1Char('T'));
    if (t >= 0)
        shortened[t] = QLatin1Char(' ');
    try {
        parseLocalDateTime(shortened);
    } catch (const Exception&) {
        return false;
    }
    text = shortened;
    return true;
}

// Renders the field's HTML through QTextDocument and stores the plain text. Each record is put in
// edit first. An inactive dataset is opened. The loop count is read once, after first().
void HtmlFieldToText(ClientDataSet& dataSet, const QString& fieldName, bool currentRecordOnly)
{
    if (!dataSet.isActive())
        dataSet.open();
    const int remembered = dataSet.recNo();
    auto renderCurrent = [&] {
        dataSet.edit();
        QTextDocument document;
        document.setHtml(dataSet.text(fieldName));
        dataSet.setValue(fieldName, document.toPlainText());
    };
    try {
        if (currentRecordOnly) {
            renderCurrent();
        } else {
            dataSet.first();
            const int count = dataSet.recordCount();
            for (int i = 0; i < count; ++i) {
                renderCurrent();
                dataSet.next();
            }
        }
    } catch (...) {
        // The position is restored before rethrowing, but only for a positive remembered record
        // and an open dataset.
        if (remembered > 0 && dataSet.isActive())
            dataSet.setRecNo(remembered);
        throw;
    }
    // Going back posts the last edit unless it is the remembered record itself.
    if (remembered > 0 && dataSet.recNo() != remembered)
        dataSet.setRecNo(remembered);
}

namespace {
// Appends a target record and copies values by exact field name. "Selected" is never copied.
// "InsertTime" gets today as "yyyy-MM-dd " with a trailing space, but a non-empty source field of
// that name overwrites it. The new record is left unposted.
void appendFrom(ClientDataSet& target, ClientDataSet& source)
{
    if (!target.isActive())
        target.open();
    target.append();
    const auto& fields = target.fieldDefs();
    for (int i = 0; i < fields.size(); ++i) {
        const QString& name = fields[i].name;
        if (name == QLatin1String("Selected"))
            continue;
        if (name == QLatin1String("InsertTime"))
            target.setValue(i, now().toString(QStringLiteral("yyyy-MM-dd ")));
        const int sourceField = source.fieldIndexExact(name);
        if (sourceField < 0)
            continue;
        QString text = source.text(sourceField);
        if (text.isEmpty())
            continue;
        // Only short texts that IsServiceDateTime shortens are stored as date-times. If that
        // shortened text still fails to parse, the current time is stored instead.
        if (text.size() < 40 && IsServiceDateTime(text)) {
            QDateTime value;
            try {
                value = parseLocalDateTime(text);
            } catch (const Exception&) {
                value = now();
            }
            target.setValue(i, value);
        } else {
            target.setValue(i, text);
        }
    }
}
} // namespace

// Returns 0 on success, or -1 after showing the error in a message box. Exceptions of other types
// propagate.
int AppendRecordFrom(ClientDataSet& target, ClientDataSet& source, QWidget* messageParent)
{
    try {
        appendFrom(target, source);
    } catch (const Exception& e) {
        MessageBox::error(messageParent, e.message());
        return -1;
    }
    return 0;
}

// Same as AppendRecordFrom, but the error goes to the diagnostic log rather than a message box.
int AppendCardRecordFrom(ClientDataSet& target, ClientDataSet& cardViewData)
{
    try {
        appendFrom(target, cardViewData);
    } catch (const Exception& e) {
        DiagnosticLog::error(lcUi(), DiagnosticLog::where(u"CommonMethod", u"AppendCardRecordFrom"), e);
        return -1;
    }
    return 0;
}

// Texts of four characters or fewer, the empty text included, become cache-folder path + text +
// ".jpg". Longer texts are left alone, so a second run changes nothing. The dataset ends at eof.
void SetCountryFlagPaths(ClientDataSet* dataSet, const QString& fieldName)
{
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty())
        return;
    const int field = dataSet->fieldIndex(fieldName);
    if (field < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    dataSet->first();
    while (!dataSet->eof()) {
        const QString text = dataSet->text(field);
        if (text.size() <= 4) {
            dataSet->edit();
            dataSet->setValue(field,
                              DataLocation::cacheFolder(QStringLiteral("country/")) + text + QStringLiteral(".jpg"));
            dataSet->post();
            // Not a pending change: the paths are display data.
            dataSet->mergeChangeLog();
        }
        dataSet->next();
    }
}

// Rebuilds the packet with string columns added: field1_1 (size 60) holds field4 + ' ' + field1,
// or field1 alone. field2_2 holds field2 + " -  " + catalog name. field3_3 holds field3, and
// field4_4 stays empty. Values are appended in the same order as the fields. An existing field1_1
// means the columns are already there.
void AddDisplayFields(ClientDataSet& dataSet, const QString& field1, const QString& field2, const QString& field3,
                      const QString& field4)
{
    if (dataSet.fieldIndex(field1 + QStringLiteral("_1")) >= 0)
        return;
    ControlsDisabled quiet(dataSet);
    // The packet is copied before close() so its records survive the replacement.
    const DataPacket copy = dataSet.data();

    DataPacket result;
    result.fields = copy.fields;
    result.fields.append(FieldDef{field1 + QStringLiteral("_1"), FieldType::String, 60});
    if (!field2.isEmpty())
        result.fields.append(FieldDef{field2 + QStringLiteral("_2"), FieldType::String, 0});
    if (!field3.isEmpty())
        result.fields.append(FieldDef{field3 + QStringLiteral("_3"), FieldType::String, 0});
    if (!field4.isEmpty())
        result.fields.append(FieldDef{field4 + QStringLiteral("_4"), FieldType::String, 0});

    auto column = [&](const QString& name) {
        const int index = copy.fieldIndex(name);
        if (index < 0)
            throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
        return index;
    };
    auto textOf = [&](const DataRecord& record, int index) {
        return ClientDataSet::displayText(record.values.value(index), copy.fields[index].type).trimmed();
    };
    const int f1 = column(field1);
    const int f2 = field2.isEmpty() ? -1 : column(field2);
    const int f3 = field3.isEmpty() ? -1 : column(field3);
    const int f4 = field4.isEmpty() ? -1 : column(field4);
    // The catalog column is CatalogName when field2 is CountryName and CatalogName_en otherwise. A
    // missing column throws here, before the dataset is closed, so it stays unchanged.
    const int catalog = f2 < 0 ? -1
                               : column(field2 == QLatin1String("CountryName") ? QStringLiteral("CatalogName")
                                                                               : QStringLiteral("CatalogName_en"));
    result.records.reserve(copy.records.size());
    for (const DataRecord& record : copy.records) {
        DataRecord out;
        out.values = record.values;
        out.values.append(f4 >= 0 ? textOf(record, f4) + QLatin1Char(' ') + textOf(record, f1) : textOf(record, f1));
        if (f2 >= 0)
            out.values.append(textOf(record, f2) + QStringLiteral(" -  ") + textOf(record, catalog));
        if (f3 >= 0)
            out.values.append(textOf(record, f3));
        if (f4 >= 0)
            out.values.append(QVariant()); // created, left empty
        result.records.append(out);
    }
    dataSet.close();
    dataSet.setData(result);
}

// Cuts each text at 'T', parses it as a display date and writes it back in the language's format.
// Only a missing field throws; unreadable dates are logged.
void FormatDisplayDates(ClientDataSet* dataSet, const QString& fieldName)
{
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty() || fieldName.isEmpty())
        return;
    const int field = dataSet->fieldIndex(fieldName);
    if (field < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(fieldName));
    dataSet->first();
    const int count = dataSet->recordCount();
    for (int i = 0; i < count; ++i) {
        dataSet->edit();
        QString text = dataSet->text(field);
        const int t = text.indexOf(QLatin1Char('T'));
        if (t >= 0)
            text = text.left(t);
        // A record whose date cannot be read keeps its text: one bad or empty
        // date from the portal must not cost the page its other records.
        try {
            const QDate date = parseDisplayDate(text).date();
            if (!date.isValid())
                throw Exception(QStringLiteral("'%1' is not a valid date").arg(text));
            dataSet->setValue(field, formatDisplayDate(date));
        } catch (const Exception& e) {
            DiagnosticLog::error(lcUi(), DiagnosticLog::where(u"CommonMethod", u"FormatDisplayDates"), e);
        }
        dataSet->next();
    }
    dataSet->checkBrowseMode();
}

namespace {
// The shown text can differ from the address (native separators for files), so the user copies a
// readable form.
bool openOrOffer(QWidget* owner, const QString& address, const QString& shown, const AddressTexts& texts)
{
    if (Browser::openUrl(address))
        return true;
    // The address itself stays out of the log: it may carry the member's login.
    DiagnosticLog::note(lcUi(), QStringLiteral("No program opened an address; it is offered to copy."));
    MessageBox::address(owner, texts.notOpened, shown, texts.copy);
    return false;
}
} // namespace

// Scheme comparison ignores case. Schemeless or relative addresses have an empty scheme and are
// refused with only a log entry: no message box, and false is returned.
bool OpenUrl(QWidget* owner, const QString& url, const AddressTexts& texts)
{
    // Addresses come from the portal's answers: only web addresses are opened,
    // never a local program or file.
    const QString address = url.trimmed();
    const QUrl parsed(address);
    const QString scheme = parsed.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        DiagnosticLog::error(lcUi(), DiagnosticLog::where(u"CommonMethod", u"OpenUrl"),
                             QStringLiteral("refused: not a web address"));
        return false;
    }
    return openOrOffer(owner, address, address, texts);
}

// No scheme check: the path is turned into a file: URL before opening.
bool OpenLocalFile(QWidget* owner, const QString& fileName, const AddressTexts& texts)
{
    return openOrOffer(owner, QUrl::fromLocalFile(fileName).toString(), QDir::toNativeSeparators(fileName), texts);
}

// Appends one '-' per run to every record's field, so running twice adds two.
void AppendDash(ClientDataSet* dataSet, const QString& fieldName)
{
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty() || fieldName.isEmpty())
        return;
    dataSet->first();
    const int count = dataSet->recordCount();
    for (int i = 0; i < count; ++i) {
        dataSet->edit();
        dataSet->setValue(fieldName, dataSet->text(fieldName) + QLatin1Char('-'));
        dataSet->next();
    }
    dataSet->checkBrowseMode();
}

// A failing read of dateField is replaced by a fixed date string. Text that parseDisplayDate
// rejects throws out of the loop.
void FillDaysToGo(ClientDataSet* dataSet, const QString& targetField, const QString& dateField)
{
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty() || targetField.isEmpty())
        return;
    dataSet->first();
    const int count = dataSet->recordCount();
    for (int i = 0; i < count; ++i) {
        QString text;
        try {
            text = dataSet->text(dateField);
        } catch (const Exception&) {
            text = QStringLiteral("1990-01-01");
        }
        const QDateTime date = parseDisplayDate(text);
        const QDateTime current = now();
        // Whole days from now to the date, fractions dropped; 0 once it has passed.
        const qint64 days = current > date ? 0 : current.secsTo(date) / 86400;
        dataSet->edit();
        dataSet->setValue(targetField, ProgramTexts::text(QStringLiteral("DaysToGo")).arg(days));
        dataSet->next();
    }
    dataSet->checkBrowseMode();
}

// A start result of 0 means nothing was queued. The same bound limits the first wait. After
// cancel(), the unbounded wait keeps the fetch from outliving this local object.
void FetchCountryFlags(int boundMs)
{
    CountryFlagFetch fetch;
    if (fetch.start(boundMs) == 0)
        return;
    if (!fetch.wait(boundMs)) {
        // Past the bound: queued flags are dropped, transfers in flight give up.
        fetch.cancel();
        fetch.wait();
    }
}

namespace {
// The single-picture workers started here; main thread only.
QList<QPointer<RGetImage>>& pictureLoads()
{
    // Entries turn null once their worker is destroyed.
    static QList<QPointer<RGetImage>> loads;
    return loads;
}
} // namespace

void StartPictureLoad(QLabel* image, const QString& url, const QString& folder, const QString& fileName)
{
    QList<QPointer<RGetImage>>& loads = pictureLoads();
    // Nulls are pruned here so the list does not grow with finished workers.
    loads.removeAll(nullptr);
    loads.append(new RGetImage(image, url, folder, fileName));
}

bool StopPictureLoads(int waitMs)
{
    // The registry is taken and cleared first, so loads started while stopping land in a fresh
    // list.
    QList<QPointer<RGetImage>> loads = pictureLoads();
    pictureLoads().clear();
    // Every worker is told to stop before any wait, so they wind down together.
    for (const QPointer<RGetImage>& load : loads) {
        if (load)
            load->stop();
    }
    // One deadline is shared by all waits, which bounds the total wait to waitMs.
    QDeadlineTimer deadline(waitMs);
    bool allEnded = true;
    for (const QPointer<RGetImage>& load : loads) {
        if (!load)
            continue;
        // A worker still running at the deadline is not deleted and is no longer listed; the
        // result becomes false.
        if (!load->wait(deadline)) {
            allEnded = false;
            continue;
        }
        delete load.data();
    }
    return allEnded;
}

} // namespace CommonMethod
