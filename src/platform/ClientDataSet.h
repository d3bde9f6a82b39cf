#pragma once

#include "platform/Exception.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// Types a dataset field can hold. Values are kept in QVariants of one type per
// field kind: QString, qlonglong, double, bool, QDateTime, QByteArray.
enum class FieldType
{
    String,
    Memo,
    Integer,
    Float,
    Boolean,
    DateTime,
    Graphic, // picture bytes (JPEG once the picture library has filled it)
};

struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // text width; 0 = default

    bool operator==(const FieldDef& other) const
    {
        return name == other.name && type == other.type && size == other.size;
    }
};

// Change-log state of one record since the last merge.
enum class RecordStatus
{
    Unmodified,
    Inserted,
    Modified,
};

struct DataRecord
{
    QVector<QVariant> values;
    RecordStatus status = RecordStatus::Unmodified;
    QVector<QVariant> original; // values at the last merge; only for Modified
};

// The complete content of a dataset as a value: structure, records and the
// change log (record statuses and the deleted originals). Copying a packet
// from one dataset into another copies everything, pending changes included.
struct DataPacket
{
    QVector<FieldDef> fields;
    QVector<DataRecord> records;
    QVector<QVector<QVariant>> deleted; // original values of deleted records, in deletion order

    bool isEmpty() const { return fields.isEmpty(); }
    int fieldIndex(const QString& name) const; // letter case ignored; -1 if none
};

// In-memory table with a current record, in the manner of a client dataset:
//
//   ClientDataSet ds;
//   ds.addField("Name", FieldType::String, 40);
//   ds.createDataSet();
//   ds.append(); ds.setValue("Name", "Nero Marquina"); ds.post();
//
// Record numbers count from 1 and refer to the records visible through the
// filter (all records when no filter is active). Moving the cursor while a
// record is being edited or appended posts it first. Every change after the
// last mergeChangeLog() is logged, so a saver can tell inserted, modified and
// deleted records apart.
class ClientDataSet final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientDataSet)

public:
    enum class State
    {
        Inactive,
        Browse,
        Edit,
        Insert,
    };

    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    // --- structure ---
    void addField(const QString& name, FieldType type, int size = 0);
    void clearFields(); // only while inactive
    const QVector<FieldDef>& fieldDefs() const { return m_packet.fields; }
    int fieldCount() const { return int(m_packet.fields.size()); }
    int fieldIndex(const QString& name) const;      // letter case ignored; -1 if none
    int fieldIndexExact(const QString& name) const; // letter case counts; -1 if none
    bool hasField(const QString& name) const { return fieldIndex(name) >= 0; }

    // --- opening and closing ---
    void createDataSet(); // active and empty, with the defined fields
    void open();          // active with the data it holds; raises without fields
    void close();         // inactive; records are dropped, fields kept
    bool isActive() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void emptyDataSet(); // removes every record and the change log

    // --- data packets ---
    DataPacket data(); // posts a pending edit first
    const DataPacket& packet() const { return m_packet; }
    void setData(const DataPacket& packet); // replaces structure and records; opens at the first record
    void copyFrom(ClientDataSet& other) { setData(other.data()); }

    // --- navigation over the visible records ---
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    int recNo() const;        // 0 when there is no current record
    void setRecNo(int recNo); // clamped into 1..recordCount()
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }

    // --- values of the current record (or of the record being edited) ---
    QVariant value(int field) const;
    QVariant value(const QString& field) const;
    QString text(int field) const;
    QString text(const QString& field) const;
    bool isNull(const QString& field) const { return value(field).isNull(); }
    void setValue(int field, const QVariant& value);
    void setValue(const QString& field, const QVariant& value);

    // Values of a visible record by its row (0-based), without moving the cursor.
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    void setValueAt(int row, int field, const QVariant& value); // edits and posts that record

    // --- editing ---
    void edit();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    void checkBrowseMode(); // posts a pending edit or append

    // --- change log ---
    int changeCount() const;
    void mergeChangeLog();
    void cancelUpdates();

    // --- filter texts of the form  Field='value' [and Field2='value2' ...] ---
    void setFilter(const QString& filter);
    QString filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }

    // --- control notifications ---
    void disableControls();
    void enableControls(); // emits dataReset() once the last disable is lifted
    bool controlsDisabled() const { return m_disableCount > 0; }

    // Converts a value to the stored form of a field type; raises on a value
    // that cannot be converted (e.g. "abc" for an integer field).
    static QVariant convert(const QVariant& value, FieldType type, const QString& fieldName);
    static QString displayText(const QVariant& value, FieldType type);

Q_SIGNALS:
    void dataReset();               // structure or records replaced
    void recordChanged(int row);    // a visible record's values changed
    void recordInserted(int row);   // a visible record appeared at row
    void recordRemoved(int row);    // the visible record at row is gone
    void currentChanged(int recNo); // the cursor moved
    void afterDelete();             // a record was deleted through deleteRecord()

private:
    struct Condition
    {
        QString field;
        QString value;
    };

    int fieldOrRaise(const QString& name) const;
    int currentIndex() const; // index into m_packet.records, -1 if none
    void requireActive() const;
    void rebuildVisible();
    bool matchesFilter(const DataRecord& record) const;
    void moveTo(int row);
    void notifyReset();
    static QVector<Condition> parseFilter(const QString& text);

    DataPacket m_packet;
    State m_state = State::Inactive;
    QVector<int> m_visible; // indexes into m_packet.records visible through the filter
    int m_row = -1;         // current visible row, -1 when empty
    bool m_eof = true;
    bool m_bof = true;
    QVector<QVariant> m_buffer; // the record being edited or appended
    QString m_filterText;
    QVector<Condition> m_conditions;
    bool m_filtered = false;
    int m_disableCount = 0;
};
