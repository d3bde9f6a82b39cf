#include "platform/DataSetModel.h"

#include "platform/ClientDataSet.h"

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataSetModel::setDataSet(ClientDataSet* dataSet)
{
    beginResetModel();
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections << connect(dataSet, &ClientDataSet::dataReset, this, &DataSetModel::reset);
        m_connections << connect(dataSet, &ClientDataSet::destroyed, this, &DataSetModel::reset);
        m_connections << connect(dataSet, &ClientDataSet::recordChanged, this,
                                 [this](int row) { Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1)); });
        // Inserts and removals change the row numbering: a reset keeps views exact.
        m_connections << connect(dataSet, &ClientDataSet::recordInserted, this, &DataSetModel::reset);
        m_connections << connect(dataSet, &ClientDataSet::recordRemoved, this, &DataSetModel::reset);
    }
    endResetModel();
}

void DataSetModel::reset()
{
    beginResetModel();
    endResetModel();
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet || m_dataSet->controlsDisabled())
        return 0;
    return m_dataSet->recordCount();
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !m_dataSet)
        return 0;
    return m_dataSet->fieldCount();
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (!m_dataSet || !index.isValid())
        return {};
    const FieldType type = m_dataSet->fieldDefs().value(index.column()).type;
    switch (role) {
    case Qt::DisplayRole:
        if (type == FieldType::Graphic)
            return {};
        return m_dataSet->textAt(index.row(), index.column());
    case Qt::EditRole:
        return m_dataSet->valueAt(index.row(), index.column());
    case PictureRole:
        return type == FieldType::Graphic ? m_dataSet->valueAt(index.row(), index.column()) : QVariant();
    default:
        return {};
    }
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!m_dataSet || !index.isValid() || role != Qt::EditRole)
        return false;
    try {
        m_dataSet->setValueAt(index.row(), index.column(), value);
    } catch (const DataSetError&) {
        return false;
    }
    return true;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!m_dataSet || role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_dataSet->fieldDefs().value(section).name;
    return section + 1;
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}
