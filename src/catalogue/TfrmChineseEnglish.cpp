/*
 * A dictionary window built from a search bar (Chinese name, English name, code and a stone type
 * box), a paged grid and a navigation bar. The bar's criteria go to m_search, which fills m_rows;
 * DictionaryGridModel shows those rows in CardView_Search. The grid's last column is a painted
 * button whose click emits viewStone with the row's English name. Every search and page move ends
 * in showPosition, which refreshes the position text and page buttons from m_search. The window's
 * texts come from the language file through textOf, which falls back to English. ViewInCatalogue
 * hands an English name to a catalogue window, resets its filters and runs its search.
 */
#include "catalogue/TfrmChineseEnglish.h"

#include "catalogue/DictionaryGridModel.h"
#include "catalogue/DictionaryStoneName.h"
#include "catalogue/TfrmNaturalStones.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The stone types of the type box: the English value every search compares,
// and the key of its shown text in the language file.
struct StoneTypeItem
{
    const char* value; // empty for all types
    const char* key;
    const char* english;
};

// The order is the type box's item order: the constructor relabels item i from entry i, and
// criteria() treats index 0 as no type filter.
const StoneTypeItem kStoneTypes[] = {
    {"", "AllCategories", "All Categories"},
    {"Basalt", "Basalt", "Basalt"},
    {"Blue Stone", "BlueStone", "Blue Stone"},
    {"Granite", "Granite", "Granite"},
    {"Limestone", "Limestone", "Limestone"},
    {"Marble", "Marble", "Marble"},
    {"Onyx", "Onyx", "Onyx"},
    {"Quartzite", "Quartzite", "Quartzite"},
    {"Sandstone", "Sandstone", "Sandstone"},
    {"Slate", "Slate", "Slate"},
    {"Soapstone", "Soapstone", "Soapstone"},
    {"Travertine", "Travertine", "Travertine"},
};

// field is both the data set's field name and the language key of the column header.
struct Column
{
    const char* field;
    int width;
};

// The grid's columns in order; the button column (80 wide) follows.
const Column kColumns[] = {{"ChineseName", 130}, {"EnglishName", 150}, {"Country", 70},        {"Code", 110},
                           {"StoneType", 65},    {"origin", 130},      {"SourceStandard", 200}};
const int kButtonWidth = 80;

// Draws every cell of the button column as a push button with the cell's
// text. All the buttons look alike: one is drawn and copied into each cell.
class ViewButtonDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Keeps one cached button picture, keyed by size, text and pixel ratio, which are the only
    // inputs to drawing it. Example: an 80x25 cell gives a 76x21 place; at ratio 2 the pixmap is
    // 152x42, marked ratio 2, so it draws 76x21 logical pixels.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRect place = option.rect.adjusted(2, 2, -2, -2);
        const QString text = index.data().toString();
        // Without a device the ratio falls back to 1.0.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        if (m_picture.isNull() || m_size != place.size() || m_text != text || m_ratio != ratio) {
            QPixmap picture(place.size() * ratio);
            picture.setDevicePixelRatio(ratio);
            picture.fill(Qt::transparent);
            QPainter buttonPainter(&picture);
            QStyleOptionButton button;
            button.rect = QRect(QPoint(0, 0), place.size());
            button.text = text;
            button.state = QStyle::State_Enabled | QStyle::State_Raised;
            button.palette = option.palette;
            button.fontMetrics = option.fontMetrics;
            const QWidget* widget = option.widget;
            QStyle* style = widget ? widget->style() : QApplication::style();
            style->drawControl(QStyle::CE_PushButton, &button, &buttonPainter, widget);
            // The members are mutable because paint is const; a cell with other text or size
            // redraws and replaces the cache.
            m_picture = picture;
            m_size = place.size();
            m_text = text;
            m_ratio = ratio;
        }
        painter->drawPixmap(place.topLeft(), m_picture);
    }

private:
    mutable QPixmap m_picture;
    mutable QSize m_size;
    mutable QString m_text;
    mutable qreal m_ratio = 0;
};

} // namespace

// Built once from kColumns, in grid column order. The clipboard copy uses the same list, so copied
// columns match the grid.
const QStringList& TfrmChineseEnglish::gridFields()
{
    static const QStringList fields = [] {
        QStringList names;
        for (const Column& c : kColumns)
            names.append(QString::fromLatin1(c.field));
        return names;
    }();
    return fields;
}

// The widgets must exist before applyLanguage and placeSearchBar run; placeSearchBar positions the
// bar's widgets directly.
TfrmChineseEnglish::TfrmChineseEnglish(QWidget* parent)
    : TfrmInherit(parent, QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\ChineseEnglish"))
{
    setObjectName(QStringLiteral("frmChineseEnglish"));
    buildWindow();
    applyLanguage();
    placeSearchBar(LanguageFlag == 1);

    // The column headers and the button caption from the language file.
    QStringList captions;
    for (const Column& c : kColumns)
        captions.append(textOf(QString::fromLatin1(c.field), QString::fromLatin1(c.field)));
    // One caption more than gridFields, for the button column that follows the fields.
    captions.append(QString()); // the button column has no header text
    m_model->setColumns(gridFields(), captions);
    setColumnWidths();
    // A new page resets the model, and with it the header's sections.
    connect(m_model, &QAbstractItemModel::modelReset, this, &TfrmChineseEnglish::setColumnWidths);
    m_model->setButtonCaption(textOf(QStringLiteral("View"), QStringLiteral("View")));
    // Only the shown text changes; each item's data keeps the English value criteria() reads.
    for (int i = 0; i < int(std::size(kStoneTypes)); ++i)
        cbbCatalog->setItemText(
            i, textOf(QString::fromLatin1(kStoneTypes[i].key), QString::fromLatin1(kStoneTypes[i].english)));
    UpdatePageButtons();
}

TfrmChineseEnglish::~TfrmChineseEnglish() = default;

QString TfrmChineseEnglish::textOf(const QString& key, const QString& fallback) const
{
    const QString text = translate(key);
    return text.isEmpty() ? fallback : text;
}

void TfrmChineseEnglish::buildWindow()
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    // The search bar: controls at fixed places, which differ by language.
    sPanel1 = new QWidget(this);
    sPanel1->setObjectName(QStringLiteral("sPanel1"));
    // The bar has no layout: placeSearchBar puts every control at y 6 with height 22, which leaves
    // 6 pixels above and below in 34.
    sPanel1->setFixedHeight(34);
    auto label = [this](const QString& name, const QString& text) {
        auto* l = new QLabel(text, sPanel1);
        l->setObjectName(name);
        return l;
    };
    auto edit = [this](const QString& name) {
        auto* e = new QLineEdit(sPanel1);
        e->setObjectName(name);
        e->setClearButtonEnabled(true);
        return e;
    };
    lblChineseName = label(QStringLiteral("lblChineseName"), QStringLiteral("Chinese name:"));
    edt_Chinese = edit(QStringLiteral("edt_Chinese"));
    lblEnglishName = label(QStringLiteral("lblEnglishName"), QStringLiteral("English name:"));
    edt_English = edit(QStringLiteral("edt_English"));
    lblCode = label(QStringLiteral("lblCode"), QStringLiteral("Code:"));
    edt_Code = edit(QStringLiteral("edt_Code"));
    lblType = label(QStringLiteral("lblType"), QStringLiteral("Type:"));
    cbbCatalog = new QComboBox(sPanel1);
    cbbCatalog->setObjectName(QStringLiteral("cbbCatalog"));
    for (const StoneTypeItem& item : kStoneTypes)
        cbbCatalog->addItem(QString::fromLatin1(item.english), QString::fromLatin1(item.value));
    cbbCatalog->setCurrentIndex(0);
    cbbCatalog->setMaxVisibleItems(12);
    BtnSearch = new QPushButton(QStringLiteral("Search"), sPanel1);
    BtnSearch->setObjectName(QStringLiteral("BtnSearch"));
    column->addWidget(sPanel1);

    // The grid.
    m_rows = new ClientDataSet(this);
    m_rows->setObjectName(QStringLiteral("cdsList"));
    m_model = new DictionaryGridModel(this);
    m_model->setDataSet(m_rows);
    CardView_Search = new QTableView(this);
    CardView_Search->setObjectName(QStringLiteral("CardView_Search"));
    CardView_Search->setModel(m_model);
    CardView_Search->setEditTriggers(QAbstractItemView::NoEditTriggers);
    CardView_Search->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be selected at once, and the copy action takes all of them.
    CardView_Search->setSelectionMode(QAbstractItemView::ExtendedSelection);
    CardView_Search->setSortingEnabled(false);
    CardView_Search->setWordWrap(false);
    CardView_Search->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CardView_Search->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CardView_Search->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // With rows fixed at 25, the delegate's 2-pixel inset gives 21-pixel buttons of one size, so
    // its cache is reused.
    CardView_Search->verticalHeader()->setDefaultSectionSize(25);
    CardView_Search->verticalHeader()->setFixedWidth(20);
    CardView_Search->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    CardView_Search->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    CardView_Search->horizontalHeader()->setSectionsMovable(false);
    CardView_Search->horizontalHeader()->setHighlightSections(false);
    // The delegate's column index is the number of fields, 7: the column after the last field.
    CardView_Search->setItemDelegateForColumn(int(std::size(kColumns)), new ViewButtonDelegate(CardView_Search));
    CardView_Search->setContextMenuPolicy(Qt::CustomContextMenu);
    column->addWidget(CardView_Search, 1);

    // The navigation bar.
    PageConspan = new QWidget(this);
    PageConspan->setObjectName(QStringLiteral("PageConspan"));
    auto* nav = new QHBoxLayout(PageConspan);
    nav->setContentsMargins(4, 0, 4, 2);
    auto navButton = [&](const QString& name, const QString& caption, int tag) {
        auto* b = new QPushButton(caption, PageConspan);
        b->setObjectName(name);
        // ButtonClick picks the page action from this Tag (0 to 4), not from the button's
        // identity.
        b->setProperty("Tag", tag);
        b->setFixedWidth(36);
        nav->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, b] { ButtonClick(b); });
        return b;
    };
    FirstButton = navButton(QStringLiteral("FirstButton"), QStringLiteral("|<"), 0);
    PriorButton = navButton(QStringLiteral("PriorButton"), QStringLiteral("<"), 1);
    NextButton = navButton(QStringLiteral("NextButton"), QStringLiteral(">"), 2);
    LastButton = navButton(QStringLiteral("LastButton"), QStringLiteral(">|"), 3);
    PageEdit = new QLineEdit(PageConspan);
    PageEdit->setObjectName(QStringLiteral("PageEdit"));
    PageEdit->setFixedWidth(40);
    nav->addWidget(PageEdit);
    GoButton = navButton(QStringLiteral("GoButton"), QStringLiteral("Go"), 4);
    GoButton->setFixedWidth(48);
    IndexEdit = new QLineEdit(PageConspan);
    IndexEdit->setObjectName(QStringLiteral("IndexEdit"));
    IndexEdit->setReadOnly(true);
    IndexEdit->setFixedWidth(110);
    // The position text is shown only and never takes focus from the search or page boxes.
    IndexEdit->setFocusPolicy(Qt::NoFocus);
    nav->addWidget(IndexEdit);
    nav->addStretch(1);
    column->addWidget(PageConspan);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("复制"));
    N1->setObjectName(QStringLiteral("N1"));

    // Typing searches after a short pause; Enter, the button and a type choice search at once.
    m_typingTimer = new QTimer(this);
    m_typingTimer->setObjectName(QStringLiteral("typingTimer"));
    m_typingTimer->setSingleShot(true);
    // Each edit restarts the single-shot timer, so a burst of typing runs one search after the
    // last key.
    m_typingTimer->setInterval(TypingPause);
    connect(m_typingTimer, &QTimer::timeout, this, &TfrmChineseEnglish::BtnSearchClick);
    for (QLineEdit* e : {edt_Chinese, edt_English, edt_Code}) {
        // textEdited fires only on user edits, so text set by code starts no search.
        connect(e, &QLineEdit::textEdited, m_typingTimer, qOverload<>(&QTimer::start));
        connect(e, &QLineEdit::returnPressed, this, &TfrmChineseEnglish::BtnSearchClick);
    }
    // activated fires only on a user's choice, not on setCurrentIndex from code.
    connect(cbbCatalog, &QComboBox::activated, this, &TfrmChineseEnglish::BtnSearchClick);
    connect(BtnSearch, &QPushButton::clicked, this, &TfrmChineseEnglish::BtnSearchClick);
    connect(CardView_Search, &QTableView::clicked, this, &TfrmChineseEnglish::CardView_SearchCellClick);
    connect(CardView_Search, &QTableView::customContextMenuRequested, this,
            &TfrmChineseEnglish::CardView_SearchMouseDown);
    connect(N1, &QAction::triggered, this, &TfrmChineseEnglish::N1Click);
}

void TfrmChineseEnglish::setColumnWidths()
{
    for (int i = 0; i < int(std::size(kColumns)); ++i)
        CardView_Search->setColumnWidth(i, kColumns[i].width);
    CardView_Search->setColumnWidth(int(std::size(kColumns)), kButtonWidth);
}

// Fixed positions per language. A width of 0 takes the widget's size hint, so label widths follow
// the translated text. Example: in Chinese the Chinese name box sits at x 60, 130 wide.
void TfrmChineseEnglish::placeSearchBar(bool chinese)
{
    struct Place
    {
        QWidget* widget;
        int englishLeft;
        int chineseLeft;
        int width;
    };
    const Place places[] = {
        {lblChineseName, 6, 6, 0},    {edt_Chinese, 100, 60, 130}, {lblEnglishName, 240, 210, 0},
        {edt_English, 330, 258, 130}, {lblCode, 470, 410, 0},      {edt_Code, 510, 450, 120},
        {lblType, 640, 590, 0},       {cbbCatalog, 680, 628, 124}, {BtnSearch, 820, 760, 80},
    };
    for (const Place& p : places) {
        const int width = p.width > 0 ? p.width : p.widget->sizeHint().width();
        p.widget->setGeometry(chinese ? p.chineseLeft : p.englishLeft, 6, width, 22);
    }
}

DictionarySearch::Criteria TfrmChineseEnglish::criteria() const
{
    DictionarySearch::Criteria c;
    c.chineseName = edt_Chinese->text();
    c.englishName = edt_English->text();
    c.code = edt_Code->text();
    // The type's English value kept with the item, never its shown (translated) text.
    c.stoneType = cbbCatalog->currentIndex() > 0 ? cbbCatalog->currentData().toString() : QString();
    return c;
}

void TfrmChineseEnglish::BtnSearchClick()
{
    // Stops a pending typing search so the same criteria are not searched twice.
    m_typingTimer->stop();
    try {
        m_search.search(criteria(), *m_rows);
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
        return;
    }
    showPosition();
    if (m_model->rowCount() > 0) {
        // The first row becomes current without being selected, so the keyboard starts there and
        // the copy action still sees no selection.
        CardView_Search->selectionModel()->setCurrentIndex(m_model->index(0, 0), QItemSelectionModel::NoUpdate);
        CardView_Search->scrollToTop();
    }
}

void TfrmChineseEnglish::ButtonClick(QPushButton* button)
{
    // Before any search, or with no matches, the navigation buttons do nothing.
    if (!button || m_search.matchCount() <= 0)
        return;
    try {
        switch (button->property("Tag").toInt()) {
        case 0:
            m_search.first(*m_rows);
            break;
        case 1:
            m_search.prior(*m_rows);
            break;
        case 2:
            m_search.next(*m_rows);
            break;
        case 3:
            m_search.last(*m_rows);
            break;
        case 4:
            m_search.goTo(PageEdit->text(), *m_rows);
            // The page box is rewritten from page() plus one after goTo, showing the page actually
            // reached.
            PageEdit->setText(QString::number(m_search.page() + 1));
            break;
        default:
            // An unknown tag returns before the refresh, since nothing moved.
            return;
        }
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
    showPosition();
}

void TfrmChineseEnglish::showPosition()
{
    IndexEdit->setText(m_search.indicator());
    UpdatePageButtons();
}

void TfrmChineseEnglish::UpdatePageButtons()
{
    // All four buttons follow m_search's states; none are worked out here.
    const DictionarySearch::ButtonStates states = m_search.buttonStates();
    FirstButton->setEnabled(states.first);
    PriorButton->setEnabled(states.prior);
    NextButton->setEnabled(states.next);
    LastButton->setEnabled(states.last);
}

void TfrmChineseEnglish::CardView_SearchCellClick(const QModelIndex& index)
{
    // Clicks on the field columns are ignored; only the button column leads to the catalogue.
    if (!index.isValid() || index.column() != m_model->buttonColumn())
        return;
    // The name is trimmed before it is emitted.
    Q_EMIT viewStone(m_model->text(index.row(), QStringLiteral("EnglishName")).trimmed());
}

void TfrmChineseEnglish::CardView_SearchMouseDown(const QPoint& position)
{
    PopupMenu1->popup(CardView_Search->viewport()->mapToGlobal(position));
}

void TfrmChineseEnglish::N1Click()
{
    // The selected grid rows are passed as row numbers of m_rows, with gridFields giving the
    // columns to copy.
    QList<int> records;
    for (const QModelIndex& row : CardView_Search->selectionModel()->selectedRows())
        records.append(row.row());
    // With nothing selected the clipboard is left as it was.
    if (records.isEmpty())
        return;
    QGuiApplication::clipboard()->setText(DictionarySearch::rowsAsText(*m_rows, records, gridFields()));
}

// The last button of each radio group is checked before the search, so the catalogue searches all
// categories, countries and colours. The stone data is selected before the name is looked up. If
// either step throws, the error is shown on the catalogue and it is neither searched nor shown,
// though the checked radio buttons stay.
void TfrmChineseEnglish::ViewInCatalogue(TfrmNaturalStones& catalogue, const QString& englishName)
{
    catalogue.categoryButtons.last()->setChecked(true); // rbAllCatalog
    catalogue.countryButtons.last()->setChecked(true);  // rbAllCountry
    catalogue.colorButtons.last()->setChecked(true);    // rbAllColor
    catalogue.lstname->hide();
    try {
        LocalDb::select(LocalDb::StoneData);
        // The entry may name the stone by another of its names, or with a finish.
        catalogue.edtname->setText(DictionaryStoneName::catalogueName(englishName));
    } catch (const Exception& e) {
        MessageBox::error(&catalogue, e.message());
        return;
    }
    catalogue.GetControlText();
    // GetControlText runs first; the three boxes are then set back to their first entries before
    // the search runs.
    catalogue.cbbCatalog->setCurrentIndex(0);
    catalogue.cbbColor->setCurrentIndex(0);
    catalogue.cbbCountry->setCurrentIndex(0);
    catalogue.sbSearch->click(); // the catalogue's own search of its name box
    catalogue.show();
    catalogue.raise();
}
