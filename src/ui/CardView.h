#pragma once

#include "ui/CardRow.h"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QVector>

#include <functional>

class ClientDataSet;
class DataSetModel;

// Shows the records of a dataset as cards laid out in a grid, each card made
// of rows (text, tick box, picture) bound to the dataset's fields.
//
// Card layout: rows are taken in order; a row that begins a layer starts a
// new column of rows to the right. Within a layer rows stack downwards, each
// lineCount lines high; consecutive rows of fixed width share a line while
// they fit. Cards are cardWidth wide, stretched to fill the width, and
// scroll vertically.
//
// The focused card is the dataset's current record: focusing a card moves
// the dataset there. Pictures are decoded once per picture and cached, so a
// dataset whose pictures are re-delivered every second repaints cheaply.
class CardView final : public QAbstractScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardView)

public:
    struct Hit
    {
        int record = -1;   // row of the dataset (0-based), -1 outside any card
        int rowIndex = -1; // position of the card row among all rows, -1 outside a cell
        CardRow* row = nullptr;
    };

    explicit CardView(QWidget* parent = nullptr);
    ~CardView() override;

    // --- data ---
    void setDataSet(ClientDataSet* dataSet); // null detaches; not owned
    ClientDataSet* dataSet() const;
    DataSetModel* model() const { return m_model; }
    int recordCount() const;

    // --- rows ---
    CardRow* createRow(const QString& fieldName, CardRow::Kind kind);
    int rowCount() const { return int(m_rows.size()); }
    CardRow* row(int index) const { return m_rows.value(index); }
    CardRow* rowByName(const QString& objectName) const;
    CardRow* rowByField(const QString& fieldName) const;
    int rowIndex(const CardRow* row) const { return int(m_rows.indexOf(const_cast<CardRow*>(row))); }
    void moveRow(CardRow* row, int position);
    void clearRows();
    void rowsChanged(); // call after changing a row's settings

    // --- look ---
    void setCardWidth(int width);
    int cardWidth() const { return m_cardWidth; }
    void setEmptyText(const QString& text);
    // Fills the focused card's cells with this colour before painting them; invalid = none.
    void setFocusedCellColor(const QColor& color);
    QString emptyText() const { return m_emptyText; }
    int lineHeight() const;
    // Room for one card and its margins: a view never shows less than one whole card.
    QSize minimumSizeHint() const override;
    // The text a card shows in a text row, as drawn: broken into its lines
    // ("\n" between them), the last one cut with an ellipsis where it does not
    // fit. Empty for rows that show no text or are hidden.
    QString shownText(int record, const CardRow* row) const;

    // --- focus ---
    int focusedRecord() const { return m_focused; }
    void setFocusedRecord(int record); // moves the dataset's cursor too

    // --- hit testing and hints ---
    Hit hitTest(const QPoint& viewportPos) const;
    QRect cardRect(int record) const; // in viewport coordinates
    using HintProvider = std::function<QString(int record, CardRow* row)>;
    void setHintProvider(HintProvider provider);

    // Handler for keys that would edit a cell; return true to discard the key.
    using EditKeyHandler = std::function<bool(QKeyEvent* event)>;
    void setEditKeyHandler(EditKeyHandler handler);

Q_SIGNALS:
    void cellClicked(int record, int rowIndex);
    void cellDoubleClicked(int record, int rowIndex);
    void doubleClickedOutsideCards(); // a double click where no card is (for example on an empty view)
    void buttonClicked(int record, CardRow* row);
    void focusedRecordChanged(int previous, int current);
    void mouseMoved(const QPoint& viewportPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    struct Cell
    {
        CardRow* row;
        int rowIndex;
        QRect rect; // relative to the card's top left
    };

    void dataReset();
    void relayout();
    QVector<Cell> cardCells(int cardWidth) const;
    int cardHeight() const;
    int columns() const;
    int actualCardWidth() const;
    // The picture of a cell fitted into that size (scaled down, aspect kept),
    // decoded once and kept: each delivery of pictures repaints every card.
    QPixmap fittedPicture(int record, int field, const QSize& size);
    // The value of a text cell and the room left for it beside its caption.
    QString cellText(int record, const Cell& cell, QRect* valueArea) const;
    void toggleCheckBox(int record, CardRow* row);
    void ensureVisible(int record);

    DataSetModel* m_model = nullptr;
    QVector<CardRow*> m_rows;
    QVector<Cell> m_cells; // layout of one card, cached
    int m_cardWidth = 180;
    int m_laidOutCardHeight = 0;
    QString m_emptyText = QStringLiteral("No data to display");
    int m_focused = -1;
    QColor m_focusedCellColor;
    HintProvider m_hintProvider;
    EditKeyHandler m_editKeyHandler;

    struct CachedPicture
    {
        QByteArray bytes; // keeps the decoded data's storage alive for the key
        QPixmap fitted;   // the picture as last drawn, fitted into fittedTo
        QSize fittedTo;
    };
    QHash<const void*, CachedPicture> m_pictures;
};
