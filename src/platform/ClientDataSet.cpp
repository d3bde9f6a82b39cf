#include "platform/ClientDataSet.h"

#include <QRegularExpression>

int DataPacket::fieldIndex(const QString& name) const
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ClientDataSet::ClientDataSet(QObject* parent) : QObject(parent) {}

ClientDataSet::~ClientDataSet() = default;

// ---------------------------------------------------------------- structure

void ClientDataSet::addField(const QString& name, FieldType type, int size)
{
    if (isActive())
        throw DataSetError(QStringLiteral("Cannot add field '%1' to an open dataset").arg(name));
    if (name.isEmpty())
        throw DataSetError(QStringLiteral("A field needs a name"));
    if (fieldIndex(name) >= 0)
        throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(name));
    m_packet.fields.append(FieldDef{name, type, size});
}

void ClientDataSet::clearFields()
{
    if (isActive())
        throw DataSetError(QStringLiteral("Cannot change the fields of an open dataset"));
    m_packet = DataPacket{};
}

int ClientDataSet::fieldIndex(const QString& name) const
{
    return m_packet.fieldIndex(name);
}

int ClientDataSet::fieldIndexExact(const QString& name) const
{
    for (int i = 0; i < m_packet.fields.size(); ++i) {
        if (m_packet.fields[i].name == name)
            return i;
    }
    return -1;
}

int ClientDataSet::fieldOrRaise(const QString& name) const
{
    const int index = fieldIndex(name);
    if (index < 0)
        throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return index;
}

// ---------------------------------------------------------------- open / close

void ClientDataSet::createDataSet()
{
    if (m_packet.fields.isEmpty())
        throw DataSetError(QStringLiteral("Cannot create a dataset without fields"));
    m_packet.records.clear();
    m_packet.deleted.clear();
    m_state = State::Browse;
    rebuildVisible();
    moveTo(-1);
    notifyReset();
}

void ClientDataSet::open()
{
    if (isActive())
        return;
    if (m_packet.fields.isEmpty())
        throw DataSetError(QStringLiteral("Missing data packet"));
    m_state = State::Browse;
    rebuildVisible();
    moveTo(m_visible.isEmpty() ? -1 : 0);
    notifyReset();
}

void ClientDataSet::close()
{
    if (!isActive())
        return;
    m_state = State::Inactive;
    m_buffer.clear();
    m_packet.records.clear();
    m_packet.deleted.clear();
    m_visible.clear();
    m_row = -1;
    m_eof = m_bof = true;
    notifyReset();
}

void ClientDataSet::emptyDataSet()
{
    requireActive();
    m_state = State::Browse;
    m_buffer.clear();
    m_packet.records.clear();
    m_packet.deleted.clear();
    rebuildVisible();
    moveTo(-1);
    notifyReset();
}

void ClientDataSet::requireActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------- packets

DataPacket ClientDataSet::data()
{
    checkBrowseMode();
    return m_packet;
}

void ClientDataSet::setData(const DataPacket& packet)
{
    if (packet.fields.isEmpty())
        throw DataSetError(QStringLiteral("Missing data packet"));
    m_packet = packet;
    m_buffer.clear();
    m_state = State::Browse;
    rebuildVisible();
    moveTo(m_visible.isEmpty() ? -1 : 0);
    notifyReset();
}

// ---------------------------------------------------------------- navigation

int ClientDataSet::recordCount() const
{
    return isActive() ? int(m_visible.size()) : 0;
}

int ClientDataSet::recNo() const
{
    if (m_state == State::Insert)
        return recordCount() + 1;
    return m_row < 0 ? 0 : m_row + 1;
}

int ClientDataSet::currentIndex() const
{
    return (m_row >= 0 && m_row < m_visible.size()) ? m_visible[m_row] : -1;
}

void ClientDataSet::moveTo(int row)
{
    m_row = row;
    m_bof = m_eof = (row < 0);
    if (!controlsDisabled())
        Q_EMIT currentChanged(recNo());
}

void ClientDataSet::setRecNo(int recNo)
{
    requireActive();
    checkBrowseMode();
    if (m_visible.isEmpty())
        return;
    moveTo(qBound(1, recNo, int(m_visible.size())) - 1);
}

void ClientDataSet::first()
{
    requireActive();
    checkBrowseMode();
    moveTo(m_visible.isEmpty() ? -1 : 0);
    m_bof = true;
}

void ClientDataSet::last()
{
    requireActive();
    checkBrowseMode();
    moveTo(int(m_visible.size()) - 1);
    m_eof = true;
}

void ClientDataSet::next()
{
    requireActive();
    checkBrowseMode();
    if (m_row + 1 < m_visible.size()) {
        moveTo(m_row + 1);
    } else {
        m_eof = true;
    }
}

void ClientDataSet::prior()
{
    requireActive();
    checkBrowseMode();
    if (m_row > 0) {
        moveTo(m_row - 1);
    } else {
        m_bof = true;
    }
}

// ---------------------------------------------------------------- values

QVariant ClientDataSet::value(int field) const
{
    if (field < 0 || field >= fieldCount())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer.value(field);
    const int index = currentIndex();
    if (index < 0)
        return {};
    return m_packet.records[index].values.value(field);
}

QVariant ClientDataSet::value(const QString& field) const
{
    return value(fieldOrRaise(field));
}

QString ClientDataSet::text(int field) const
{
    return displayText(value(field), m_packet.fields[field].type);
}

QString ClientDataSet::text(const QString& field) const
{
    return text(fieldOrRaise(field));
}

void ClientDataSet::setValue(int field, const QVariant& value)
{
    if (field < 0 || field >= fieldCount())
        throw DataSetError(QStringLiteral("Field index %1 out of range").arg(field));
    if (m_state != State::Edit && m_state != State::Insert)
        throw DataSetError(QStringLiteral("Dataset not in edit or insert mode"));
    const FieldDef& def = m_packet.fields[field];
    m_buffer[field] = convert(value, def.type, def.name);
}

void ClientDataSet::setValue(const QString& field, const QVariant& value)
{
    setValue(fieldOrRaise(field), value);
}

QVariant ClientDataSet::valueAt(int row, int field) const
{
    if (row < 0 || row >= m_visible.size() || field < 0 || field >= fieldCount())
        return {};
    return m_packet.records[m_visible[row]].values.value(field);
}

QString ClientDataSet::textAt(int row, int field) const
{
    if (field < 0 || field >= fieldCount())
        return {};
    return displayText(valueAt(row, field), m_packet.fields[field].type);
}

void ClientDataSet::setValueAt(int row, int field, const QVariant& value)
{
    requireActive();
    checkBrowseMode();
    if (row < 0 || row >= m_visible.size())
        throw DataSetError(QStringLiteral("Record %1 out of range").arg(row + 1));
    const int keep = m_row;
    const bool keepEof = m_eof, keepBof = m_bof;
    m_row = row;
    edit();
    setValue(field, value);
    post();
    // Editing a record in place does not move the cursor.
    if (keep >= 0 && keep < m_visible.size())
        m_row = keep;
    m_eof = keepEof;
    m_bof = keepBof;
}

QVariant ClientDataSet::convert(const QVariant& value, FieldType type, const QString& fieldName)
{
    if (value.isNull() || !value.isValid())
        return {};
    auto fail = [&]() -> QVariant {
        throw DataSetError(QStringLiteral("'%1' is not a valid value for field '%2'").arg(value.toString(), fieldName));
    };
    switch (type) {
    case FieldType::String:
    case FieldType::Memo:
        if (value.typeId() == QMetaType::QDateTime)
            return displayText(value, FieldType::DateTime);
        return value.toString();
    case FieldType::Integer: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const qlonglong number =
            value.typeId() == QMetaType::QString ? value.toString().trimmed().toLongLong(&ok) : value.toLongLong(&ok);
        return ok ? QVariant(number) : fail();
    }
    case FieldType::Float: {
        if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
            return {};
        bool ok = false;
        const double number =
            value.typeId() == QMetaType::QString ? value.toString().trimmed().toDouble(&ok) : value.toDouble(&ok);
        return ok ? QVariant(number) : fail();
    }
    case FieldType::Boolean: {
        if (value.typeId() == QMetaType::QString) {
            const QString t = value.toString().trimmed().toLower();
            if (t.isEmpty())
                return {};
            if (t == QLatin1String("true") || t == QLatin1String("1"))
                return true;
            if (t == QLatin1String("false") || t == QLatin1String("0"))
                return false;
            return fail();
        }
        return value.toBool();
    }
    case FieldType::DateTime: {
        if (value.typeId() == QMetaType::QDateTime)
            return value;
        if (value.typeId() == QMetaType::QDate)
            return QDateTime(value.toDate(), QTime(0, 0));
        const QString t = value.toString().trimmed();
        if (t.isEmpty())
            return {};
        for (const auto* format : {"yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd", "yyyy-MM-ddThh:mm:ss", "yyyy/MM/dd hh:mm:ss",
                                   "yyyy/MM/dd", "yyyy-MM-dd hh:mm"}) {
            const QDateTime parsed = QDateTime::fromString(t, QString::fromLatin1(format));
            if (parsed.isValid())
                return parsed;
        }
        const QDateTime iso = QDateTime::fromString(t, Qt::ISODate);
        return iso.isValid() ? QVariant(iso) : fail();
    }
    case FieldType::Graphic:
        return value.toByteArray();
    }
    return value;
}

QString ClientDataSet::displayText(const QVariant& value, FieldType type)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (type) {
    case FieldType::Float:
        return QString::number(value.toDouble(), 'g', 15);
    case FieldType::Boolean:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case FieldType::Graphic:
        return QString::fromLatin1(value.toByteArray());
    default:
        return value.toString();
    }
}

// ---------------------------------------------------------------- editing

void ClientDataSet::edit()
{
    requireActive();
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    const int index = currentIndex();
    if (index < 0) {
        // Editing an empty dataset appends, as a grid would.
        append();
        return;
    }
    m_buffer = m_packet.records[index].values;
    m_state = State::Edit;
}

void ClientDataSet::append()
{
    requireActive();
    checkBrowseMode();
    m_buffer = QVector<QVariant>(fieldCount());
    m_state = State::Insert;
}

void ClientDataSet::post()
{
    if (m_state == State::Edit) {
        const int index = currentIndex();
        DataRecord& record = m_packet.records[index];
        m_state = State::Browse;
        if (record.values == m_buffer)
            return;
        if (record.status == RecordStatus::Unmodified) {
            record.original = record.values;
            record.status = RecordStatus::Modified;
        }
        record.values = m_buffer;
        m_buffer.clear();
        const bool wasVisible = true;
        const bool stillVisible = !m_filtered || matchesFilter(record);
        if (wasVisible && !stillVisible) {
            const int row = m_row;
            m_visible.removeAt(row);
            if (!controlsDisabled())
                Q_EMIT recordRemoved(row);
            moveTo(m_visible.isEmpty() ? -1 : qMin(row, int(m_visible.size()) - 1));
        } else if (!controlsDisabled()) {
            Q_EMIT recordChanged(m_row);
        }
    } else if (m_state == State::Insert) {
        DataRecord record;
        record.values = m_buffer;
        record.status = RecordStatus::Inserted;
        m_buffer.clear();
        m_state = State::Browse;
        m_packet.records.append(record);
        if (!m_filtered || matchesFilter(record)) {
            m_visible.append(int(m_packet.records.size()) - 1);
            const int row = int(m_visible.size()) - 1;
            if (!controlsDisabled())
                Q_EMIT recordInserted(row);
            moveTo(row);
        }
    }
}

void ClientDataSet::cancel()
{
    if (m_state == State::Edit || m_state == State::Insert) {
        m_state = State::Browse;
        m_buffer.clear();
    }
}

void ClientDataSet::checkBrowseMode()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

void ClientDataSet::deleteRecord()
{
    requireActive();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    cancel();
    const int index = currentIndex();
    if (index < 0)
        throw DataSetError(QStringLiteral("Cannot delete from an empty dataset"));
    const DataRecord& record = m_packet.records[index];
    if (record.status == RecordStatus::Unmodified)
        m_packet.deleted.append(record.values);
    else if (record.status == RecordStatus::Modified)
        m_packet.deleted.append(record.original);
    m_packet.records.removeAt(index);

    const int row = m_row;
    m_visible.removeAt(row);
    for (int& i : m_visible) {
        if (i > index)
            --i;
    }
    if (!controlsDisabled())
        Q_EMIT recordRemoved(row);
    moveTo(m_visible.isEmpty() ? -1 : qMin(row, int(m_visible.size()) - 1));
    Q_EMIT afterDelete();
}

// ---------------------------------------------------------------- change log

int ClientDataSet::changeCount() const
{
    int count = int(m_packet.deleted.size());
    for (const DataRecord& record : m_packet.records) {
        if (record.status != RecordStatus::Unmodified)
            ++count;
    }
    return count;
}

void ClientDataSet::mergeChangeLog()
{
    checkBrowseMode();
    for (DataRecord& record : m_packet.records) {
        record.status = RecordStatus::Unmodified;
        record.original.clear();
    }
    m_packet.deleted.clear();
}

void ClientDataSet::cancelUpdates()
{
    cancel();
    QVector<DataRecord> kept;
    kept.reserve(m_packet.records.size() + m_packet.deleted.size());
    for (DataRecord& record : m_packet.records) {
        if (record.status == RecordStatus::Inserted)
            continue;
        if (record.status == RecordStatus::Modified)
            record.values = record.original;
        record.status = RecordStatus::Unmodified;
        record.original.clear();
        kept.append(record);
    }
    for (const QVector<QVariant>& values : std::as_const(m_packet.deleted))
        kept.append(DataRecord{values, RecordStatus::Unmodified, {}});
    m_packet.records = kept;
    m_packet.deleted.clear();
    rebuildVisible();
    moveTo(m_visible.isEmpty() ? -1 : 0);
    notifyReset();
}

// ---------------------------------------------------------------- filter

// Accepts  Field='value'  conditions joined by "and"; a quote inside a value
// is written twice. Comparison is exact, letter case included.
QVector<ClientDataSet::Condition> ClientDataSet::parseFilter(const QString& text)
{
    QVector<Condition> conditions;
    int pos = 0;
    const int n = int(text.size());
    auto skipBlanks = [&] {
        while (pos < n && text[pos].isSpace())
            ++pos;
    };
    auto bad = [&]() -> QVector<Condition> { throw DataSetError(QStringLiteral("Invalid filter text: %1").arg(text)); };
    skipBlanks();
    if (pos == n)
        return conditions;
    while (true) {
        skipBlanks();
        Condition c;
        const bool bracketed = pos < n && text[pos] == QLatin1Char('[');
        if (bracketed)
            ++pos;
        while (pos < n && (bracketed ? text[pos] != QLatin1Char(']')
                                     : (text[pos].isLetterOrNumber() || text[pos] == QLatin1Char('_'))))
            c.field += text[pos++];
        if (bracketed) {
            if (pos == n)
                return bad();
            ++pos;
        }
        if (c.field.isEmpty())
            return bad();
        skipBlanks();
        if (pos == n || text[pos] != QLatin1Char('='))
            return bad();
        ++pos;
        skipBlanks();
        if (pos == n || text[pos] != QLatin1Char('\''))
            return bad();
        ++pos;
        bool closed = false;
        while (pos < n) {
            if (text[pos] == QLatin1Char('\'')) {
                if (pos + 1 < n && text[pos + 1] == QLatin1Char('\'')) {
                    c.value += QLatin1Char('\'');
                    pos += 2;
                    continue;
                }
                ++pos;
                closed = true;
                break;
            }
            c.value += text[pos++];
        }
        if (!closed)
            return bad();
        conditions.append(c);
        skipBlanks();
        if (pos == n)
            break;
        if (text.mid(pos, 3).compare(QLatin1String("and"), Qt::CaseInsensitive) != 0 || pos + 3 >= n ||
            !text[pos + 3].isSpace())
            return bad();
        pos += 3;
    }
    return conditions;
}

void ClientDataSet::setFilter(const QString& filter)
{
    QVector<Condition> conditions = parseFilter(filter);
    for (const Condition& c : conditions)
        fieldOrRaise(c.field);
    m_filterText = filter;
    m_conditions = conditions;
    if (m_filtered && isActive()) {
        checkBrowseMode();
        rebuildVisible();
        moveTo(m_visible.isEmpty() ? -1 : 0);
        notifyReset();
    }
}

void ClientDataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (isActive()) {
        checkBrowseMode();
        rebuildVisible();
        moveTo(m_visible.isEmpty() ? -1 : 0);
        notifyReset();
    }
}

bool ClientDataSet::matchesFilter(const DataRecord& record) const
{
    for (const Condition& c : m_conditions) {
        const int field = fieldIndex(c.field);
        if (field < 0)
            return false;
        if (displayText(record.values.value(field), m_packet.fields[field].type) != c.value)
            return false;
    }
    return true;
}

void ClientDataSet::rebuildVisible()
{
    m_visible.clear();
    m_visible.reserve(m_packet.records.size());
    const bool filtering = m_filtered && !m_conditions.isEmpty();
    for (int i = 0; i < m_packet.records.size(); ++i) {
        if (!filtering || matchesFilter(m_packet.records[i]))
            m_visible.append(i);
    }
}

// ---------------------------------------------------------------- notifications

void ClientDataSet::disableControls()
{
    ++m_disableCount;
}

void ClientDataSet::enableControls()
{
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0)
        notifyReset();
}

void ClientDataSet::notifyReset()
{
    if (controlsDisabled())
        return;
    Q_EMIT dataReset();
    Q_EMIT currentChanged(recNo());
}
