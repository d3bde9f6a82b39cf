/*
 * Draws the records of a ClientDataSet as a grid of equal cards in a vertically scrolling area,
 * reading them through a DataSetModel that the view owns. Every card is laid out from one list of
 * CardRow rows. relayout turns the visible rows into cells, which are rectangles inside one card,
 * and then sizes the scroll range. Painting, hit testing and scrolling all place cards by the same
 * arithmetic. The focused card follows the dataset's current record on a reset and moves that
 * record when keys or clicks change focus.
 */
#include "ui/CardView.h"

#include "platform/ClientDataSet.h"
#include "platform/DataSetModel.h"

#include <QApplication>
#include <QBuffer>
#include <QHelpEvent>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolTip>

namespace {
// The same gap is used by layout, painting and hit testing, so the three stay in step.
constexpr int Spacing = 8; // between cards and around them
constexpr int Padding = 4; // inside a card
// Once the picture cache holds more entries than this, the next data reset empties it completely.
constexpr int MaxCachedPictures = 256;
} // namespace

// A model reset recomputes focus and layout. A change of values only repaints, because card
// geometry does not depend on values.
CardView::CardView(QWidget* parent) : QAbstractScrollArea(parent), m_model(new DataSetModel(this))
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    verticalScrollBar()->setSingleStep(20);
    connect(m_model, &QAbstractItemModel::modelReset, this, &CardView::dataReset);
    connect(m_model, &QAbstractItemModel::dataChanged, viewport(), qOverload<>(&QWidget::update));
}

CardView::~CardView() = default;

void CardView::setDataSet(ClientDataSet* dataSet)
{
    m_model->setDataSet(dataSet);
    // dataReset is called directly here, so focus and layout follow the new data set at once.
    dataReset();
}

ClientDataSet* CardView::dataSet() const
{
    return m_model->dataSet();
}

int CardView::recordCount() const
{
    return m_model->rowCount();
}

void CardView::dataReset()
{
    const ClientDataSet* ds = dataSet();
    // The dataset's record number counts from 1 and cards count from 0, so the value is shifted
    // down and clamped into range. -1 means no focused card. Example: recNo 5 with 3 records gives
    // min(4, 2) = 2, the last card.
    m_focused = (ds && recordCount() > 0) ? qBound(0, ds->recNo() - 1, recordCount() - 1) : -1;
    // The cache is only trimmed here, on a reset, and then all at once.
    if (m_pictures.size() > MaxCachedPictures)
        m_pictures.clear();
    relayout();
}

// ---------------------------------------------------------------- rows

CardRow* CardView::createRow(const QString& fieldName, CardRow::Kind kind)
{
    // Rows are children of the view, so clearRows and the view's destruction free them. A new row
    // goes last, and the layout is redone at once.
    auto* row = new CardRow(fieldName, kind, this);
    m_rows.append(row);
    relayout();
    return row;
}

CardRow* CardView::rowByName(const QString& objectName) const
{
    for (CardRow* row : m_rows) {
        if (row->objectName() == objectName)
            return row;
    }
    return nullptr;
}

CardRow* CardView::rowByField(const QString& fieldName) const
{
    for (CardRow* row : m_rows) {
        // Field names match without regard to letter case, and the first matching row wins.
        if (row->fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return row;
    }
    return nullptr;
}

void CardView::moveRow(CardRow* row, int position)
{
    const int from = int(m_rows.indexOf(row));
    if (from < 0)
        return;
    m_rows.removeAt(from);
    // The position counts in the list after the row is taken out, and it is clamped. Example:
    // moving row 0 to position 5 in a list of 3 inserts it at 2, the end.
    m_rows.insert(qBound(0, position, int(m_rows.size())), row);
    relayout();
}

void CardView::clearRows()
{
    // Any CardRow pointer obtained earlier is invalid after this.
    qDeleteAll(m_rows);
    m_rows.clear();
    relayout();
}

void CardView::rowsChanged()
{
    // Call this after changing a row's public fields, because they carry no change notification of
    // their own.
    relayout();
}

void CardView::setCardWidth(int width)
{
    // Widths below 40 pixels are raised to 40.
    m_cardWidth = qMax(40, width);
    relayout();
}

void CardView::setFocusedCellColor(const QColor& color)
{
    m_focusedCellColor = color;
    viewport()->update();
}

void CardView::setEmptyText(const QString& text)
{
    m_emptyText = text;
    viewport()->update();
}

int CardView::lineHeight() const
{
    // Each line of a row gets four pixels beyond the font height.
    return fontMetrics().height() + 4;
}

// ---------------------------------------------------------------- layout

int CardView::columns() const
{
    const int available = viewport()->width() - Spacing;
    // Counts the cards that fit with Spacing before each card and after the last, and is at least
    // 1. Example: viewport 500 and card width 150 give (500 - 8) / 158 = 3 columns.
    return qMax(1, available / (m_cardWidth + Spacing));
}

QSize CardView::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    const int bar = verticalScrollBar()->sizeHint().width();
    // Leaves room for one card with spacing on both sides, the frame and a vertical scroll bar.
    return {m_cardWidth + 2 * Spacing + frame + bar, cardHeight() + 2 * Spacing + frame};
}

int CardView::actualCardWidth() const
{
    const int cols = columns();
    // Cards stretch to share the width left after the gaps, and are never narrower than the set
    // width. Example: viewport 500, 3 columns, width 150 gives (500 - 32) / 3 = 156.
    return qMax(m_cardWidth, (viewport()->width() - Spacing * (cols + 1)) / cols);
}

QVector<CardView::Cell> CardView::cardCells(int cardWidth) const
{
    // Split the visible rows into layers.
    QVector<QVector<std::pair<CardRow*, int>>> layers;
    for (int i = 0; i < m_rows.size(); ++i) {
        CardRow* row = m_rows[i];
        if (!row->visible)
            continue;
        // A row that begins a layer opens a new one only when the current layer already has rows,
        // so leading or repeated breaks make no empty layers. Hidden rows are skipped before this
        // test and never break a layer.
        if (layers.isEmpty() || (row->beginsLayer && !layers.last().isEmpty()))
            layers.append(QVector<std::pair<CardRow*, int>>());
        // The row's index in m_rows is kept beside it, so clicks report a position that hidden
        // rows do not shift.
        layers.last().append(std::make_pair(row, i));
    }
    QVector<Cell> cells;
    if (layers.isEmpty())
        return cells;
    const int inner = cardWidth - 2 * Padding;
    // Layers share the inner width equally, with Padding between them. Example: a card 156 wide
    // with two layers has an inner width of 148, so each layer is (148 - 4) / 2 = 72.
    const int layerWidth = (inner - Padding * (int(layers.size()) - 1)) / int(layers.size());
    const int line = lineHeight();
    for (int l = 0; l < layers.size(); ++l) {
        const int left = Padding + l * (layerWidth + Padding);
        const int right = left + layerWidth;
        int y = Padding;
        int x = left;
        int lineBottom = y;
        for (const auto& [row, index] : layers[l]) {
            const int height = qMax(1, row->lineCount) * line;
            int width = row->width > 0 ? qMin(row->width, layerWidth) : layerWidth;
            // A fixed-width row stays on the current line only when a row already stands there and
            // it fits before the layer's right edge. A row with zero width, or one that would
            // start a line anyway, begins at the left.
            bool fitsOnLine = row->width > 0 && x > left && x + width <= right;
            // A rest-of-line row takes everything up to the right edge when something already
            // stands on the line. At the left edge it gets a full-width line of its own.
            if (row->restOfLine && x > left && x < right) {
                width = right - x;
                fitsOnLine = true;
            }
            if (!fitsOnLine) {
                // A new line starts below the tallest cell of the line before it.
                y = lineBottom;
                x = left;
            }
            cells.append(Cell{row, index, QRect(x, y, width, height)});
            lineBottom = qMax(lineBottom, y + height);
            // Only fixed-width rows leave room beside them.
            x = row->width > 0 && !row->restOfLine ? x + width + 2 : right;
        }
    }
    return cells;
}

int CardView::cardHeight() const
{
    int bottom = lineHeight();
    for (const Cell& cell : m_cells)
        bottom = qMax(bottom, cell.rect.bottom() + 1);
    // The card is as tall as its lowest cell plus Padding, and at least one line high, so a card
    // without rows still shows. QRect::bottom is inclusive, hence the +1.
    return bottom + Padding;
}

void CardView::relayout()
{
    m_cells = cardCells(actualCardWidth());
    // updateGeometry runs only when the height changed, so relayouts during resizing post no
    // needless geometry updates.
    if (const int height = cardHeight(); height != m_laidOutCardHeight) {
        m_laidOutCardHeight = height;
        updateGeometry(); // the least size follows the card's height
    }
    const int cols = columns();
    const int records = recordCount();
    // Lines of cards are rounded up, so 7 records in 3 columns make 3 lines. The scroll range is
    // the content height beyond one viewport and is never negative.
    const int lines = (records + cols - 1) / cols;
    const int total = Spacing + lines * (cardHeight() + Spacing);
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, qMax(0, total - viewport()->height()));
    viewport()->update();
}

QRect CardView::cardRect(int record) const
{
    // An out-of-range record gives a null rect, and ensureVisible relies on that.
    if (record < 0 || record >= recordCount())
        return {};
    const int cols = columns();
    const int width = actualCardWidth();
    const int height = cardHeight();
    const int x = Spacing + (record % cols) * (width + Spacing);
    // Positions are in viewport coordinates, so the scroll value is subtracted.
    const int y = Spacing + (record / cols) * (height + Spacing) - verticalScrollBar()->value();
    return QRect(x, y, width, height);
}

CardView::Hit CardView::hitTest(const QPoint& pos) const
{
    Hit hit;
    const int cols = columns();
    const int width = actualCardWidth();
    const int height = cardHeight();
    // The point is moved into content coordinates, with the first card's corner at 0,0.
    const int y = pos.y() + verticalScrollBar()->value() - Spacing;
    const int x = pos.x() - Spacing;
    if (x < 0 || y < 0)
        return hit;
    const int col = x / (width + Spacing);
    const int line = y / (height + Spacing);
    // Points in the gaps between cards, or past the last column, hit no card. Example: width 156
    // and Spacing 8 put x 170 in column 1, 6 pixels inside the card.
    if (col >= cols || x % (width + Spacing) >= width || y % (height + Spacing) >= height)
        return hit;
    const int record = line * cols + col;
    // A free slot after the last record on the final line hits nothing.
    if (record >= recordCount())
        return hit;
    hit.record = record;
    const QPoint inCard(x % (width + Spacing), y % (height + Spacing));
    // Cells are stored in card coordinates, so the remainders found above are tested directly, and
    // the first cell that contains the point wins.
    for (const Cell& cell : m_cells) {
        if (cell.rect.contains(inCard)) {
            hit.rowIndex = cell.rowIndex;
            hit.row = cell.row;
            break;
        }
    }
    return hit;
}

void CardView::ensureVisible(int record)
{
    const QRect rect = cardRect(record);
    if (rect.isNull())
        return;
    QScrollBar* bar = verticalScrollBar();
    // A card above the viewport is scrolled to Spacing below the top. A card below it is scrolled
    // up until its bottom sits Spacing above the viewport's bottom.
    if (rect.top() < 0)
        bar->setValue(bar->value() + rect.top() - Spacing);
    else if (rect.bottom() > viewport()->height())
        bar->setValue(bar->value() + rect.bottom() - viewport()->height() + Spacing);
}

// ---------------------------------------------------------------- focus

void CardView::setFocusedRecord(int record)
{
    // Out-of-range or unchanged targets do nothing: the dataset does not move and no signal fires.
    if (record < 0 || record >= recordCount() || record == m_focused)
        return;
    const int previous = m_focused;
    m_focused = record;
    // The dataset counts records from 1.
    if (ClientDataSet* ds = dataSet())
        ds->setRecNo(record + 1);
    ensureVisible(record);
    viewport()->update();
    // previous is -1 when no card was focused before.
    Q_EMIT focusedRecordChanged(previous, record);
}

void CardView::setHintProvider(HintProvider provider)
{
    m_hintProvider = std::move(provider);
}

void CardView::setEditKeyHandler(EditKeyHandler handler)
{
    m_editKeyHandler = std::move(handler);
}

// ---------------------------------------------------------------- painting

QPixmap CardView::fittedPicture(int record, int field, const QSize& size)
{
    const QByteArray bytes = m_model->index(record, field).data(DataSetModel::PictureRole).toByteArray();
    // An empty value or an empty target area gives no picture.
    if (bytes.isEmpty() || size.isEmpty())
        return {};
    // The cache key is the address of the byte data. A hit also needs the same byte count and
    // target size; otherwise the picture is decoded again and replaces the entry. The entry keeps
    // a shared copy of the bytes, which holds that buffer alive while it is cached.
    const void* key = bytes.constData();
    auto it = m_pictures.constFind(key);
    if (it != m_pictures.constEnd() && it->bytes.size() == bytes.size() && it->fittedTo == size)
        return it->fitted;
    // Decoded straight at the size it is drawn at (a JPEG decoder skips the
    // detail that would be scaled away), then smoothed to fit exactly.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // Only a picture larger than the target in either direction is scaled down, keeping its aspect
    // ratio; smaller pictures keep their size. Example: 800x600 fitted into 200x100 becomes
    // 133x100.
    const QSize fitted = full.isValid() && (full.width() > size.width() || full.height() > size.height())
                             ? full.scaled(size, Qt::KeepAspectRatio)
                             : full;
    if (fitted.isValid() && fitted != full)
        reader.setScaledSize(fitted);
    QImage image = reader.read();
    // The decoded image is scaled again whenever its size still differs from the fitted size.
    if (!image.isNull() && fitted.isValid() && image.size() != fitted)
        image = image.scaled(fitted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    const QPixmap pixmap = QPixmap::fromImage(std::move(image));
    // Even a picture that failed to decode is stored, so a broken value is not decoded again on
    // every paint.
    m_pictures.insert(key, CachedPicture{bytes, pixmap, size});
    return pixmap;
}

// The text on at most lines lines of the given width: broken between words
// (inside a word only where one word is wider than a line, as CJK names are),
// the last line cut with an ellipsis when the text does not fit.
static QString fittedText(const QFontMetrics& metrics, const QString& text, int width, int lines)
{
    // Text that fits on one line, or a row of a single line, is simply elided at the right.
    if (lines <= 1 || metrics.horizontalAdvance(text) <= width)
        return metrics.elidedText(text, Qt::ElideRight, width);
    QStringList result;
    QString rest = text.trimmed();
    // Every line but the last is filled in this loop; the last line takes what remains and is
    // elided.
    while (!rest.isEmpty() && result.size() < lines - 1) {
        // The longest start of rest that fits, ended at a space where there is one.
        int fit = 0;
        // fit grows one character at a time while the start of rest still fits.
        while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= width)
            ++fit;
        if (fit >= rest.size()) {
            result << rest;
            rest.clear();
            break;
        }
        const int space = rest.left(fit + 1).lastIndexOf(QLatin1Char(' '));
        // The cut falls at the last space within fit + 1 characters, so a space just after the
        // fitting part counts. Without such a space it falls at fit, and at least one character is
        // taken, so a glyph wider than the line still moves on. Example: "hello world" where
        // "hello wor" fits gives fit 9, a space at 5, and the line "hello".
        const int cut = space > 0 ? space : qMax(1, fit);
        result << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    if (!rest.isEmpty())
        result << metrics.elidedText(rest, Qt::ElideRight, width);
    return result.join(QLatin1Char('\n'));
}

QString CardView::cellText(int record, const Cell& cell, QRect* valueArea) const
{
    const ClientDataSet* ds = dataSet();
    const int field = ds ? ds->fieldIndex(cell.row->fieldName) : -1;
    *valueArea = cell.rect;
    // A missing field leaves the area as the whole cell and gives no text.
    if (field < 0)
        return {};
    QString text = m_model->index(record, field).data(Qt::DisplayRole).toString();
    // Line breaks in the value become spaces, because fittedText does its own wrapping.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (cell.row->captionVisible && !cell.row->caption.isEmpty())
        valueArea->setLeft(valueArea->left() +
                           fontMetrics().horizontalAdvance(cell.row->caption + QStringLiteral(": ")));
    return text;
}

// Gives the text exactly as paintEvent would draw it in a text row, or an empty string for other
// kinds, bad records or rows without a cell.
QString CardView::shownText(int record, const CardRow* row) const
{
    if (record < 0 || record >= recordCount() || !row || row->kind != CardRow::Kind::Text)
        return {};
    for (const Cell& cell : m_cells) {
        if (cell.row != row)
            continue;
        QRect area;
        const QString text = cellText(record, cell, &area);
        return fittedText(fontMetrics(), text, area.width(), qMax(1, row->lineCount));
    }
    return {};
}

void CardView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const int records = recordCount();
    // With no records, only the empty text is shown, centred and greyed.
    if (records == 0) {
        p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
        p.drawText(viewport()->rect(), Qt::AlignCenter, m_emptyText);
        return;
    }
    const ClientDataSet* ds = dataSet();
    const int cols = columns();
    const int height = cardHeight();
    // Only the lines of cards that overlap the viewport are painted. Example: card height 100,
    // Spacing 8 and scroll value 250 give a first line of (250 - 8) / 108 = 2.
    const int firstLine = qMax(0, (verticalScrollBar()->value() - Spacing) / (height + Spacing));
    const int lastLine = (verticalScrollBar()->value() + viewport()->height()) / (height + Spacing);
    const QFontMetrics metrics = fontMetrics();
    for (int record = firstLine * cols; record < records && record < (lastLine + 1) * cols; ++record) {
        const QRect card = cardRect(record);
        // The focused card's border takes the highlight colour; every other card gets a fixed
        // light grey.
        p.setPen(record == m_focused ? palette().color(QPalette::Highlight) : QColor(0xc8, 0xc8, 0xc8));
        p.setBrush(palette().color(QPalette::Base));
        p.drawRoundedRect(card.adjusted(0, 0, -1, -1), 3, 3);
        for (const Cell& cell : std::as_const(m_cells)) {
            const QRect rect = cell.rect.translated(card.topLeft());
            // On the focused card, every cell is filled with the focus colour before its content
            // is drawn.
            if (record == m_focused && m_focusedCellColor.isValid())
                p.fillRect(rect, m_focusedCellColor);
            if (cell.row->kind == CardRow::Kind::Button) {
                const QPixmap& picture = cell.row->buttonPicture;
                // A button without a picture draws an empty square as high as the row. A picture
                // is drawn at its own size, cut down to the cell.
                const QRect button(rect.topLeft(), picture.isNull() ? QSize(rect.height(), rect.height())
                                                                    : picture.size().boundedTo(rect.size()));
                if (!picture.isNull())
                    p.drawPixmap(button, picture);
                else
                    p.drawRect(button.adjusted(0, 0, -1, -1));
                continue;
            }
            // Rows whose field the dataset lacks stay blank.
            const int field = ds ? ds->fieldIndex(cell.row->fieldName) : -1;
            if (field < 0)
                continue;
            switch (cell.row->kind) {
            case CardRow::Kind::Picture: {
                const QPixmap scaled = fittedPicture(record, field, rect.size());
                if (!scaled.isNull()) {
                    const QRect target(QPoint(0, 0), scaled.size());
                    // The fitted picture is centred in its cell.
                    p.drawPixmap(target.translated(rect.center() - target.center()), scaled);
                }
                break;
            }
            case CardRow::Kind::CheckBox: {
                QStyleOptionButton option;
                option.initFrom(this);
                const QVariant value = m_model->index(record, field).data(Qt::EditRole);
                // The box is checked only when the value is present, not null and equal to
                // checkedValue. Any other value, null included, draws unchecked.
                option.state = (value.isValid() && !value.isNull() && value == cell.row->checkedValue)
                                   ? QStyle::State_On
                                   : QStyle::State_Off;
                option.state |= QStyle::State_Enabled;
                // The indicator has the style's size, sits 2 pixels in from the left and is
                // centred vertically.
                const int box = style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, this);
                option.rect = QRect(rect.left() + 2, rect.center().y() - box / 2, box, box);
                style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p, this);
                break;
            }
            case CardRow::Kind::Button: // drawn above
                break;
            case CardRow::Kind::Text: {
                QRect area;
                const QString text = cellText(record, cell, &area);
                // cellText works in card coordinates, so the value area is moved to the card, just
                // as rect was above.
                area.translate(card.topLeft());
                if (cell.row->captionVisible && !cell.row->caption.isEmpty()) {
                    p.setPen(palette().color(QPalette::Disabled, QPalette::Text));
                    // The caption is drawn greyed at the cell's left, and the value is drawn from
                    // where the caption ends.
                    p.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, cell.row->caption + QStringLiteral(": "));
                }
                p.setPen(cell.row->textColor.isValid() ? cell.row->textColor : palette().color(QPalette::Text));
                p.drawText(area, int(cell.row->alignment),
                           fittedText(metrics, text, area.width(), qMax(1, cell.row->lineCount)));
                break;
            }
            }
        }
    }
}

void CardView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A width change alters the number of columns and the card width, so the cells are laid out
    // again.
    relayout();
}

// ---------------------------------------------------------------- input

void CardView::toggleCheckBox(int record, CardRow* row)
{
    ClientDataSet* ds = dataSet();
    // Rows that are not editable, and rows whose field is missing, leave the value alone.
    if (!ds || !row->editable)
        return;
    const int field = ds->fieldIndex(row->fieldName);
    if (field < 0)
        return;
    const QVariant value = m_model->index(record, field).data(Qt::EditRole);
    const bool checked = value.isValid() && !value.isNull() && value == row->checkedValue;
    // A checked value becomes uncheckedValue; anything else, null included, becomes checkedValue.
    m_model->setData(m_model->index(record, field), checked ? row->uncheckedValue : row->checkedValue);
}

void CardView::mousePressEvent(QMouseEvent* event)
{
    // The base handler runs first, and only left clicks move focus or act on cells.
    QAbstractScrollArea::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const Hit hit = hitTest(event->position().toPoint());
    if (hit.record < 0)
        return;
    // Focus moves before the toggle and the button signal, so the dataset is on the clicked record
    // when they run.
    setFocusedRecord(hit.record);
    if (hit.row && hit.row->kind == CardRow::Kind::CheckBox)
        toggleCheckBox(hit.record, hit.row);
    if (hit.row && hit.row->kind == CardRow::Kind::Button)
        Q_EMIT buttonClicked(hit.record, hit.row);
    // cellClicked fires for every left click on a card, including after a toggle or a button
    // signal.
    Q_EMIT cellClicked(hit.record, hit.rowIndex);
}

void CardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const Hit hit = hitTest(event->position().toPoint());
    // A double click in the gaps or below the cards has its own signal.
    if (hit.record >= 0)
        Q_EMIT cellDoubleClicked(hit.record, hit.rowIndex);
    else
        Q_EMIT doubleClickedOutsideCards();
}

void CardView::mouseMoveEvent(QMouseEvent* event)
{
    QAbstractScrollArea::mouseMoveEvent(event);
    // The viewport tracks the mouse, so this fires on every move, even without a button held.
    Q_EMIT mouseMoved(event->position().toPoint());
}

void CardView::keyPressEvent(QKeyEvent* event)
{
    const int records = recordCount();
    const int cols = columns();
    int target = m_focused;
    switch (event->key()) {
    case Qt::Key_Left:
        // With no focused card, m_focused is -1, so Left targets -2 and Right 0. The clamp below
        // turns both into card 0.
        target = m_focused - 1;
        break;
    case Qt::Key_Right:
        target = m_focused + 1;
        break;
    case Qt::Key_Up:
        target = m_focused - cols;
        break;
    case Qt::Key_Down:
        target = m_focused + cols;
        break;
    case Qt::Key_Home:
        target = 0;
        break;
    case Qt::Key_End:
        target = records - 1;
        break;
    case Qt::Key_Space:
        // Space toggles the first visible, editable check-box row on the focused card and never
        // moves focus.
        if (m_focused >= 0) {
            for (CardRow* row : std::as_const(m_rows)) {
                if (row->visible && row->kind == CardRow::Kind::CheckBox && row->editable) {
                    toggleCheckBox(m_focused, row);
                    break;
                }
            }
        }
        return;
    default:
        // Anything that would type into a cell goes to the edit-key handler.
        if (!event->text().isEmpty() && m_editKeyHandler && m_editKeyHandler(event)) {
            event->accept();
            return;
        }
        // Keys without text, or ones the handler declines, go to the scroll area, which handles
        // scrolling keys such as Page Up and Page Down.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Targets past either end are clamped. Example: with 7 records in 3 columns, Down from card 5
    // targets 8 and lands on 6.
    if (records > 0)
        setFocusedRecord(qBound(0, target, records - 1));
}

bool CardView::viewportEvent(QEvent* event)
{
    // Tool tips come from the hint provider when one is set; otherwise a text cell shows its full,
    // untruncated value. An empty hint hides any tip already shown.
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = hitTest(help->pos());
        QString hint;
        if (hit.row) {
            if (m_hintProvider) {
                hint = m_hintProvider(hit.record, hit.row);
            } else if (hit.row->kind == CardRow::Kind::Text && dataSet()) {
                const int field = dataSet()->fieldIndex(hit.row->fieldName);
                hint = m_model->index(hit.record, field).data(Qt::DisplayRole).toString();
            }
        }
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        // The tool-tip event is consumed here whether or not a hint was shown.
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
