#include "catalogue/DictionaryGridModel.h"

#include "platform/ClientDataSet.h"

DictionaryGridModel::DictionaryGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void DictionaryGridModel::setDataSet(ClientDataSet* dataSet)
{
    beginResetModel();
    disconnect(m_resetConnection);
    m_dataSet = dataSet;
    if (dataSet)
        m_resetConnection = connect(dataSet, &ClientDataSet::dataReset, this, &DictionaryGridModel::reset);
    lookUpFields();
    m_rows = rowCount();
    endResetModel();
}

void DictionaryGridModel::setColumns(const QStringList& fields, const QStringList& captions)
{
    beginResetModel();
    m_fields = fields;
    m_captions = captions;
    lookUpFields();
    m_rows = rowCount();
    endResetModel();
}

void DictionaryGridModel::setButtonCaption(const QString& caption)
{
    m_buttonCaption = caption;
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, buttonColumn()), index(rowCount() - 1, buttonColumn()));
}

// A page replaces the whole list: the field positions are looked up once per
// page. A page of as many rows as the last (most page turns) only changes the
// cells, which spares the view rebuilding its rows and header.
void DictionaryGridModel::reset()
{
    QVector<int> previous = m_indexes;
    const int previousRows = m_rows;
    lookUpFields();
    const int rows = rowCount();
    if (rows == previousRows && m_indexes == previous && rows > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rows - 1, columnCount() - 1));
        return;
    }
    beginResetModel();
    m_rows = rows;
    endResetModel();
}

void DictionaryGridModel::lookUpFields()
{
    m_indexes.clear();
    for (const QString& field : std::as_const(m_fields))
        m_indexes.append(m_dataSet && m_dataSet->isActive() ? m_dataSet->fieldIndex(field) : -1);
}

QString DictionaryGridModel::text(int row, const QString& field) const
{
    if (!m_dataSet || !m_dataSet->isActive() || row < 0 || row >= m_dataSet->recordCount())
        return {};
    const int index = m_dataSet->fieldIndex(field);
    return index < 0 ? QString() : m_dataSet->textAt(row, index);
}

int DictionaryGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive() || m_dataSet->controlsDisabled())
        return 0;
    return m_dataSet->recordCount();
}

int DictionaryGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size()) + 1;
}

QVariant DictionaryGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    if (index.column() == buttonColumn())
        return role == Qt::DisplayRole ? m_buttonCaption : QVariant();
    const int field = m_indexes.value(index.column(), -1);
    return field < 0 ? QString() : m_dataSet->textAt(index.row(), field);
}

QVariant DictionaryGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    return section < m_captions.size() ? m_captions[section] : QString();
}

Qt::ItemFlags DictionaryGridModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
