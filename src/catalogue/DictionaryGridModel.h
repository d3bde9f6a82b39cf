#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

class ClientDataSet;

// The dictionary grid's view of its list dataset: the chosen fields as
// columns in the grid's order, then a button column whose every cell reads
// the button's caption. Rows are numbered from 1 within the shown page.
// Nothing is editable.
class DictionaryGridModel final : public QAbstractTableModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictionaryGridModel)

public:
    explicit DictionaryGridModel(QObject* parent = nullptr);

    void setDataSet(ClientDataSet* dataSet); // not owned; may be null
    void setColumns(const QStringList& fields, const QStringList& captions);
    void setButtonCaption(const QString& caption);

    const QStringList& fields() const { return m_fields; }
    int buttonColumn() const { return int(m_fields.size()); }
    // The text of field in the given row; empty when there is none.
    QString text(int row, const QString& field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();
    void lookUpFields();

    QPointer<ClientDataSet> m_dataSet;
    QMetaObject::Connection m_resetConnection;
    QStringList m_fields;
    QStringList m_captions;
    QVector<int> m_indexes; // field positions in the dataset, -1 when absent
    int m_rows = 0;         // the rows the view was last told of
    QString m_buttonCaption;
};
