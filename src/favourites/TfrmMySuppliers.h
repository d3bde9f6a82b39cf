#pragma once

#include "favourites/TfrmFavourites.h"

class QPushButton;

// My Suppliers: the user's favourite suppliers (table MySupplier) as picture
// cards ten to a page. A supplier's picture opens its web address; the list
// is read afresh every time the window is shown.
class TfrmMySuppliers final : public TfrmFavourites
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMySuppliers)

public:
    explicit TfrmMySuppliers(QWidget* parent = nullptr, QProgressBar* mainProgress = nullptr);
    ~TfrmMySuppliers() override;

    CardView* CardView_MySupplier = nullptr;
    QPushButton* sbSupplierDelete = nullptr;

    void sbSupplierDeleteClick() { deleteTickedCards(); }
    void CardView_MySupplierCellClick(int record, int rowIndex);

protected:
    void showEvent(QShowEvent* event) override;
    void prepare(ClientDataSet& data) const override;
    QString shownFields() const override;
    void ArrangeCards() override;
    void cellClicked(int record, int rowIndex) override { CardView_MySupplierCellClick(record, rowIndex); }
};
