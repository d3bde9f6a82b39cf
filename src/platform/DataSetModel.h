#pragma once

#include <QAbstractTableModel>
#include <QPointer>

class ClientDataSet;

// Item-model view of a ClientDataSet: one row per visible record, one column
// per field, headers named after the fields. Display text follows the
// dataset's display rules; the edit role carries the raw value; a Graphic
// field also offers its bytes under PictureRole. Writing through the model
// edits and posts the record.
class DataSetModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DataSetModel)

public:
    enum Roles
    {
        PictureRole = Qt::UserRole + 1,
    };

    explicit DataSetModel(QObject* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet); // not owned; may be null
    ClientDataSet* dataSet() const { return m_dataSet; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();

    QPointer<ClientDataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
};
