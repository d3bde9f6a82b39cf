#pragma once

#include "favourites/TfrmFavourites.h"

class QPushButton;

// My Stones: the user's favourite stones (table MyStone) as picture cards ten
// to a page. A stone's picture opens its product window; hovering it says
// when the stone was added.
class TfrmMyStones final : public TfrmFavourites
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmMyStones)

public:
    explicit TfrmMyStones(QWidget* parent = nullptr, QProgressBar* mainProgress = nullptr);
    ~TfrmMyStones() override;

    CardView* CardView_MyStone = nullptr;
    QPushButton* sbMyStoneDel = nullptr;
    QPushButton* sbMyStoneCompare = nullptr;

    void sbMyStoneDelClick() { deleteTickedCards(); }
    void CardView_MyStoneCellClick(int record, int rowIndex);
    // Compares the ticked stones (or those set aside in product windows) in the compare window.
    void sbMyStoneCompareClick();

protected:
    void prepare(ClientDataSet& data) const override;
    QString shownFields() const override;
    void ArrangeCards() override;
    void cellClicked(int record, int rowIndex) override { CardView_MyStoneCellClick(record, rowIndex); }
};
