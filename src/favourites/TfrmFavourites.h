#pragma once

#include "favourites/FavouritesTable.h"
#include "platform/ClientDataSet.h"
#include "ui/TfrmInherit.h"

#include <QPointer>

class CardRow;
class CardView;
class QProgressBar;
class QHBoxLayout;
class QPushButton;
class SetViewPage;

// What My Stones and My Suppliers share: one favourites table shown as cards
// ten to a page, ticked cards deleted by their keys, the list written to and
// read back from a comma-separated file. The two windows derive from it and
// give their table, fields, card arrangement and picture click.
class TfrmFavourites : public TfrmInherit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmFavourites)

public:
    ~TfrmFavourites() override;

    // Reads the table afresh and shows it from its first page.
    void ShowData();

    SetViewPage* pager() const { return m_pager; }
    CardView* cardView() const { return m_view; }
    const FavouritesTable& favourites() const { return m_table; }
    // The rows of the last read, as the table holds them (before display fields and flag paths).
    const DataPacket& rows() const { return m_rows; }

    QWidget* PageConspan = nullptr;
    QPushButton* deleteButton() const { return m_delete; }
    QPushButton* exportButton() const { return m_export; }
    QPushButton* importButton() const { return m_import; }
    // The row of buttons under the cards, for a window's own buttons.
    QHBoxLayout* buttonRow() const { return m_buttonRow; }

    // Handlers, callable from tests.
    void deleteTickedCards();
    void exportClick();
    void importClick();
    // The hint of a card's picture: when it was added.
    QString GridGetCellHint(int record, CardRow* row) const;

protected:
    struct Layout
    {
        QString windowName;   // "frmMyStones"
        QString viewName;     // "CardView_MyStone"
        QString deleteName;   // "sbMyStoneDel"
        QString exportName;   // "sbMyStoneExport"
        QString importName;   // "sbMyStoneImport"
        QString pictureField; // the picture row whose hint says when the card was added
        QString emptyKey;     // translation of the empty view's text
        QString emptyText;    // the same in English, the built-in text
        QString pictureFields;
    };

    TfrmFavourites(QWidget* parent, QProgressBar* mainProgress, FavouritesTable table, Layout layout);

    // Display fields (and flag paths) for the cards, added to a copy of the rows.
    virtual void prepare(ClientDataSet& data) const = 0;
    virtual QString shownFields() const = 0;
    // Puts the card rows in their order; runs once per view.
    virtual void ArrangeCards() = 0;
    virtual void cellClicked(int record, int rowIndex) = 0;

    // Moves the pager's copy of the list to the card clicked on the shown page;
    // false when there is no such record.
    bool moveToCard(int record) const;

    // Opens a web address; without a browser the user gets the address to copy.
    void openAddress(const QString& url);

    CardView* m_view = nullptr;

private:
    void buildWindow();
    QString exportFileSuggestion() const;

    FavouritesTable m_table;
    Layout m_layout;
    QPointer<QProgressBar> m_mainProgress;
    SetViewPage* m_pager = nullptr;
    ClientDataSet* m_data = nullptr; // the list the pager was started with, replaced on every read
    DataPacket m_rows;
    QPushButton* m_delete = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    QPushButton* m_export = nullptr;
    QPushButton* m_import = nullptr;
};
