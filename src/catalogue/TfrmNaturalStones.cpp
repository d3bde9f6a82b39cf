#include "catalogue/TfrmNaturalStones.h"

#include "catalogue/BackgroundStoneQuery.h"
#include "catalogue/CatalogueLog.h"
#include "catalogue/CompareSelection.h"
#include "catalogue/StoneFinder.h"
#include "catalogue/StonePages.h"
#include "catalogue/TfrmCompare.h"
#include "catalogue/TfrmSelectionSheet.h"
#include "catalogue/TproductForm.h"
#include "dovra/StoneNameIndex.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/DiagnosticLog.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/Favourites.h"
#include "ui/MessageBox.h"
#include "ui/PagerBar.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WindowLinks.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <utility>

namespace {
const QStringList categories{
    QStringLiteral("All Categories"), QStringLiteral("Basalt"),    QStringLiteral("Blue Stone"),
    QStringLiteral("Granite"),        QStringLiteral("Limestone"), QStringLiteral("Marble"),
    QStringLiteral("Onyx"),           QStringLiteral("Quartzite"), QStringLiteral("Sandstone"),
    QStringLiteral("Slate"),          QStringLiteral("Soapstone"), QStringLiteral("Travertine")};

// The language file key of a category's caption: "Category" and the English name without spaces.
QString categoryKey(QString category)
{
    return QStringLiteral("Category") + category.remove(QLatin1Char(' '));
}

// The property of a quick-filter button that holds the value its filter compares.
constexpr char filterValueProperty[] = "filterValue";

// The value a quick-filter button filters by: its kept value, else its caption.
QString filterValueOf(const QRadioButton* button)
{
    const QVariant value = button->property(filterValueProperty);
    return value.isValid() ? value.toString() : button->text();
}

// The value a combo box's choice filters by: the item's data where it keeps
// one (the categories' English names), else its text.
QString filterValueOf(const QComboBox* box)
{
    const QVariant value = box->currentData();
    return value.isValid() ? value.toString() : box->currentText();
}

// Checks button alone in its group; none when button is null.
void checkOnly(const QList<QRadioButton*>& buttons, QRadioButton* button)
{
    for (QRadioButton* b : buttons) {
        if (b != button && b->isChecked()) {
            // An exclusive button cannot be unchecked while it is exclusive.
            b->setAutoExclusive(false);
            b->setChecked(false);
            b->setAutoExclusive(true);
        }
    }
    if (button)
        button->setChecked(true);
}

} // namespace

TfrmNaturalStones::TfrmNaturalStones(QWidget* parent, QProgressBar* mainProgress)
    : TfrmInherit(parent, QStringLiteral("Mui\\1033\\EnNaturalStones"), QStringLiteral("Mui\\2052\\NaturalStones")),
      m_mainProgress(mainProgress)
{
    setObjectName(QStringLiteral("frmNaturalStones"));
    buildWindow();
    applyLanguage();
    sGauge1->hide();
    m_openingTimer = new QTimer(this);
    m_openingTimer->setSingleShot(true);
    connect(m_openingTimer, &QTimer::timeout, this, &TfrmNaturalStones::searchWhenIndexAnswers);
    // The stone data link follows the state every catalogue window shares,
    // so a window opened after the version check or a download shows it too.
    WindowLinks& links = WindowLinks::instance();
    sWebLabel24->setVisible(links.isStoneDataLinkShown());
    connect(&links, &WindowLinks::stoneDataLinkChanged, sWebLabel24, &QLabel::setVisible);
}

TfrmNaturalStones::~TfrmNaturalStones() = default;

QGroupBox* TfrmNaturalStones::buildRadioGroup(const QString& name, int firstNumber, int count, const QString& allName,
                                              QList<QRadioButton*>& buttons)
{
    auto* group = new QGroupBox(this);
    group->setObjectName(name);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(1);
    for (int i = 0; i <= count; ++i) {
        auto* button = new QRadioButton(group);
        button->setObjectName(i < count ? QStringLiteral("sRadioButton%1").arg(firstNumber + i) : allName);
        grid->addWidget(button, i / 2, i % 2);
        buttons << button;
        connect(button, &QRadioButton::clicked, this, &TfrmNaturalStones::cxRadioGroupPropertiesChange);
    }
    buttons.last()->setChecked(true);
    return group;
}

void TfrmNaturalStones::buildWindow()
{
    auto* columns = new QHBoxLayout(this);
    columns->setContentsMargins(6, 6, 6, 6);

    // Left: the quick filters.
    auto* left = new QVBoxLayout;
    grpbxCategories =
        buildRadioGroup(QStringLiteral("grpbxCategories"), 1, 11, QStringLiteral("rbAllCatalog"), categoryButtons);
    grpbxCountries =
        buildRadioGroup(QStringLiteral("grpbxCountries"), 12, 11, QStringLiteral("rbAllCountry"), countryButtons);
    grpbxColors = buildRadioGroup(QStringLiteral("grpbxColors"), 23, 12, QStringLiteral("rbAllColor"), colorButtons);
    grpbxCategories->setTitle(QStringLiteral("Categories"));
    grpbxCountries->setTitle(QStringLiteral("Countries"));
    grpbxColors->setTitle(QStringLiteral("Colors"));
    left->addWidget(grpbxCategories);
    left->addWidget(grpbxCountries);
    left->addWidget(grpbxColors);
    left->addStretch(1);
    auto* leftPanel = new QWidget(this);
    leftPanel->setObjectName(QStringLiteral("pnlQuickFilters"));
    leftPanel->setLayout(left);
    leftPanel->setFixedWidth(250);
    left->setContentsMargins(0, 0, 0, 0);

    // Right: the search bar, the cards, the navigation bar.
    auto* right = new QVBoxLayout;
    auto* searchBar = new QHBoxLayout;
    edtname = new QLineEdit(this);
    edtname->setObjectName(QStringLiteral("edtname"));
    edtname->setMinimumWidth(170);
    edtname->installEventFilter(this);
    cbbCatalog = new QComboBox(this);
    cbbCatalog->setObjectName(QStringLiteral("cbbCatalog"));
    // Each category item shows its caption from the language file and keeps the
    // English name, which the filter compares.
    for (const QString& category : categories) {
        const QString caption = translate(categoryKey(category));
        cbbCatalog->addItem(caption.isEmpty() ? category : caption, category);
    }
    cbbCountry = new QComboBox(this);
    cbbCountry->setObjectName(QStringLiteral("cbbCountry"));
    cbbColor = new QComboBox(this);
    cbbColor->setObjectName(QStringLiteral("cbbColor"));
    for (QComboBox* box : {cbbCatalog, cbbCountry, cbbColor}) {
        box->setMaxVisibleItems(20);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(10);
    }
    sbSearch = new QPushButton(QStringLiteral("Search"), this);
    sbSearch->setObjectName(QStringLiteral("sbSearch"));
    searchBar->addWidget(edtname, 2);
    searchBar->addWidget(cbbCatalog, 1);
    searchBar->addWidget(cbbCountry, 1);
    searchBar->addWidget(cbbColor, 1);
    searchBar->addWidget(sbSearch);
    right->addLayout(searchBar);

    CardView_Search = new CardView(this);
    CardView_Search->setObjectName(QStringLiteral("CardView_Search"));
    CardView_Search->setCardWidth(180);
    CardView_Search->setEmptyText(noDataText());
    right->addWidget(CardView_Search, 1);

    // The suggestion list floats under the name box.
    lstname = new QListWidget(this);
    lstname->setObjectName(QStringLiteral("lstname"));
    lstname->hide();
    lstname->installEventFilter(this);

    PageConspan = PagerBar::build(this);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(PageConspan);
    bottom->addStretch(1);
    sWebLabel24 = new QLabel(this);
    sWebLabel24->setObjectName(QStringLiteral("sWebLabel24"));
    sWebLabel24->setText(QStringLiteral("<a href=\"#\">Online Updates Stone Gallery</a>"));
    sWebLabel24->setToolTip(QStringLiteral("Click online library updated with the latest Stone"));
    sWebLabel24->hide();
    sGauge1 = new QProgressBar(this);
    sGauge1->setObjectName(QStringLiteral("sGauge1"));
    sGauge1->setFormat(QStringLiteral("%p%"));
    sGauge1->setFixedWidth(120);
    btnsavestone = new QPushButton(QStringLiteral("Add to My Stones"), this);
    btnsavestone->setObjectName(QStringLiteral("btnsavestone"));
    btnsavestone->setEnabled(false);
    // The stone data link and its progress sit under the quick filters: the
    // row under the cards holds the pager and the three buttons, and at the
    // least window width it has no room left for them.
    left->addWidget(sWebLabel24);
    left->addWidget(sGauge1);
    btnSheet = new QPushButton(QStringLiteral("Selection sheet…"), this);
    btnSheet->setObjectName(QStringLiteral("btnSheet"));
    btnSheet->setEnabled(false);
    bottom->addWidget(btnsavestone);
    bottom->addWidget(btnSheet);
    btnCompare = new QPushButton(QStringLiteral("Compare"), this);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    bottom->addWidget(btnCompare);
    right->addLayout(bottom);

    columns->addWidget(leftPanel);
    columns->addLayout(right, 1);

    connect(edtname, &QLineEdit::textEdited, this, &TfrmNaturalStones::edtnameChange);
    connect(lstname, &QListWidget::itemDoubleClicked, this, &TfrmNaturalStones::chooseSuggestion);
    connect(sbSearch, &QPushButton::clicked, this, &TfrmNaturalStones::sbSearchClick);
    connect(CardView_Search, &CardView::cellClicked, this, &TfrmNaturalStones::CardView_SearchCellClick);
    connect(btnsavestone, &QPushButton::clicked, this, &TfrmNaturalStones::btnsavestoneClick);
    connect(btnSheet, &QPushButton::clicked, this, &TfrmNaturalStones::btnSheetClick);
    connect(btnCompare, &QPushButton::clicked, this, &TfrmNaturalStones::btnCompareClick);
    connect(sWebLabel24, &QLabel::linkActivated, this, &TfrmNaturalStones::sWebLabel24Click);
}

void TfrmNaturalStones::showEvent(QShowEvent* event)
{
    TfrmInherit::showEvent(event);
    LocalDb::select(LocalDb::StoneData);
    // Built in the background when the catalogue is new or changed; searches scan until then.
    StoneNameIndex::instance().prepare();
    m_perPage = 10;
    if (!edtname->hasFocus() && (edtname->text().isEmpty() || nameIsPlaceholder()))
        edtname->setText(placeholder());
    categoryButtons.last()->setText(translate(QStringLiteral("All")));
    countryButtons.last()->setText(translate(QStringLiteral("All")));
    colorButtons.last()->setText(translate(QStringLiteral("All")));
    if (!m_firstShowDone) {
        m_firstShowDone = true;
        m_openingTimer->start(0);
    }
}

bool TfrmNaturalStones::isOpeningPending() const
{
    return !m_shown.searched && (!m_firstShowDone || m_openingTimer->isActive());
}

void TfrmNaturalStones::searchWhenIndexAnswers()
{
    if (!m_waiting) {
        showNewestStones();
        return;
    }
    if (StoneFinder::mustWaitForOrder()) {
        m_openingTimer->start(OpeningPollMs);
        return;
    }
    const WaitingSearch waiting = *std::exchange(m_waiting, std::nullopt);
    runSearch(waiting.nameGiven, waiting.name, waiting.filters, Asker::Waited);
}

void TfrmNaturalStones::showNewestStones()
{
    if (m_shown.searched)
        return;
    // The stones' order of a large catalogue is being built: another thread
    // reads the first page meanwhile, shown until the order is there.
    if (StoneFinder::mustWaitForOrder()) {
        if (!m_firstPage) {
            showSearching();
            StoneSearch::Search newest;
            newest.filters = comboFilters();
            readFirstPageByScan(newest, LanguageFlag == 1);
        }
        m_openingTimer->start(OpeningPollMs);
        return;
    }
    StoneNameIndex& index = StoneNameIndex::instance();
    // The stones' order is enough for the newest stones; the names come later.
    if (index.stage() != StoneNameIndex::Stage::None) {
        runSearch(false, QString(), comboFilters(), Asker::Opening);
        return;
    }
    // A scan would read and sort the whole catalogue here, on the main
    // thread: the opening waits for the index instead.
    if (index.isBuilding()) {
        CardView_Search->setEmptyText(ProgramTexts::text(QStringLiteral("Searching")));
        m_openingTimer->start(OpeningPollMs);
        return;
    }
    // The index could not be built. A first page read meanwhile is made
    // whole by the scan that every search now makes; else the catalogue
    // opens without stones, as scanning it is slow on the window's thread.
    if (m_firstPage) {
        runSearch(false, QString(), comboFilters(), Asker::Opening);
        return;
    }
    CardView_Search->setEmptyText(noDataText());
    qCInfo(lcCatalogue) << "no search index for this catalogue: the catalogue opens without stones";
}

void TfrmNaturalStones::showSearching()
{
    if (!m_pager)
        m_pager = new SetViewPage(this);
    m_pager->showWaiting(CardView_Search, PageConspan);
    CardView_Search->setEmptyText(ProgramTexts::text(QStringLiteral("Searching")));
    btnsavestone->setEnabled(false);
    btnSheet->setEnabled(false);
}

QString TfrmNaturalStones::noDataText() const
{
    const QString noData = translate(QStringLiteral("NoDataToDisplay"));
    return noData.isEmpty() ? QStringLiteral("No data to display") : noData;
}

bool TfrmNaturalStones::nameIsPlaceholder() const
{
    return edtname->text() == placeholder();
}

// ---------------------------------------------------------------- filling the controls

void TfrmNaturalStones::GetControlText()
{
    const bool chinese = (LanguageFlag == 1);
    const QString all = translate(QStringLiteral("All"));
    // The "All" buttons carry their caption before the walks below compare with it.
    for (auto* group : {&categoryButtons, &countryButtons, &colorButtons})
        group->last()->setText(all);
    try {
        ClientDataSet rows;
        cbbCountry->clear();
        cbbCountry->addItem(translate(QStringLiteral("AllCountries")));
        LocalDb::read(LocalDb::StoneData, rows,
                      chinese ? QStringLiteral("select * from Sys_Country order by countryname")
                              : QStringLiteral("select * from Sys_Country order by countryname_en"));
        const QString countryColumn = chinese ? QStringLiteral("countryname") : QStringLiteral("countryname_en");
        for (int r = 0; r < rows.recordCount(); ++r)
            cbbCountry->addItem(rows.textAt(r, rows.fieldIndex(countryColumn)));

        LocalDb::read(LocalDb::StoneData, rows,
                      QStringLiteral("select top 20 * from Country_View order by InfoCenterMaterialTotal desc"));
        int cursor = 0;
        for (QRadioButton* button : std::as_const(countryButtons)) {
            if (cursor >= rows.recordCount()) {
                button->hide();
                button->setText(QString());
            } else if (button->text() != all) {
                button->setText(rows.textAt(cursor, rows.fieldIndex(countryColumn)));
            }
            ++cursor;
        }

        cbbColor->clear();
        cbbColor->addItem(translate(QStringLiteral("AllColors")));
        LocalDb::read(LocalDb::StoneData, rows,
                      QStringLiteral("select * from NaturalStone_MaterialColor order by colorname"));
        const QString colorColumn = chinese ? QStringLiteral("colorname") : QStringLiteral("colorname_en");
        for (int r = 0; r < rows.recordCount(); ++r)
            cbbColor->addItem(rows.textAt(r, rows.fieldIndex(colorColumn)));
        cursor = 0;
        for (QRadioButton* button : std::as_const(colorButtons)) {
            if (button->text() == all)
                continue;
            // A button without a colour is hidden, as the country buttons are.
            button->setVisible(cursor < rows.recordCount());
            button->setText(cursor < rows.recordCount() ? rows.textAt(cursor, rows.fieldIndex(colorColumn))
                                                        : QString());
            ++cursor;
        }
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
    for (int i = 0; i < categoryButtons.size(); ++i) {
        QRadioButton* button = categoryButtons[i];
        if (button == categoryButtons.last())
            continue;
        const bool hasCategory = i + 1 < cbbCatalog->count();
        button->setText(hasCategory ? cbbCatalog->itemText(i + 1) : QString());
        button->setProperty(filterValueProperty, hasCategory ? cbbCatalog->itemData(i + 1) : QVariant());
        button->setVisible(hasCategory);
    }
}

void TfrmNaturalStones::SetdropdownAll()
{
    const std::pair<const QList<QRadioButton*>*, QComboBox*> pairs[] = {
        {&categoryButtons, cbbCatalog}, {&countryButtons, cbbCountry}, {&colorButtons, cbbColor}};
    for (const auto& [buttons, combo] : pairs) {
        QRadioButton* checked = nullptr;
        int checkedCount = 0;
        for (QRadioButton* b : *buttons) {
            if (b->isChecked()) {
                checked = b;
                ++checkedCount;
            }
        }
        // No button checked: the box holds a value none of them has.
        if (checkedCount == 0)
            continue;
        int index = 0;
        if (checkedCount == 1) {
            const int found = combo->findText(checked->text());
            index = found > 0 ? found : 0;
        }
        combo->setCurrentIndex(index);
    }
}

void TfrmNaturalStones::SetRadiosFromDropdowns()
{
    const std::pair<const QList<QRadioButton*>*, QComboBox*> pairs[] = {
        {&categoryButtons, cbbCatalog}, {&countryButtons, cbbCountry}, {&colorButtons, cbbColor}};
    for (const auto& [buttons, combo] : pairs) {
        QRadioButton* match = nullptr;
        if (combo->currentIndex() <= 0) {
            match = buttons->last(); // "All"
        } else {
            const QString value = filterValueOf(combo);
            for (QRadioButton* b : *buttons) {
                if (b != buttons->last() && !b->text().isEmpty() && filterValueOf(b) == value)
                    match = b;
            }
        }
        checkOnly(*buttons, match);
    }
}

// ---------------------------------------------------------------- filters

QVector<StoneSearch::Filter> TfrmNaturalStones::comboFilters() const
{
    const bool chinese = (ls_cn_en == QLatin1String("cn"));
    QVector<StoneSearch::Filter> filters;
    if (cbbCountry->currentIndex() > 0)
        filters.append({StoneSearch::countryField(chinese), cbbCountry->currentText()});
    if (cbbCatalog->currentIndex() > 0)
        filters.append({StoneSearch::catalogField(chinese), cbbCatalog->currentData().toString()});
    if (cbbColor->currentIndex() > 0)
        filters.append({StoneSearch::colorField(chinese), cbbColor->currentText()});
    return filters;
}

QVector<StoneSearch::Filter> TfrmNaturalStones::radioFilters() const
{
    const bool chinese = (ls_cn_en == QLatin1String("cn"));
    const QString all = translate(QStringLiteral("All"));
    QVector<StoneSearch::Filter> filters;
    struct Group
    {
        const QList<QRadioButton*>* buttons;
        const QComboBox* combo;
        QString field;
    };
    const Group groups[] = {{&categoryButtons, cbbCatalog, StoneSearch::catalogField(chinese)},
                            {&countryButtons, cbbCountry, StoneSearch::countryField(chinese)},
                            {&colorButtons, cbbColor, StoneSearch::colorField(chinese)}};
    for (const Group& group : groups) {
        bool anyChecked = false;
        for (QRadioButton* b : *group.buttons) {
            if (!b->isChecked())
                continue;
            anyChecked = true;
            if (b->text() != all)
                filters.append({group.field, filterValueOf(b)});
        }
        // The combo box chose a value that has no button.
        if (!anyChecked && group.combo->currentIndex() > 0)
            filters.append({group.field, filterValueOf(group.combo)});
    }
    return filters;
}

// ---------------------------------------------------------------- search

void TfrmNaturalStones::search(bool nameGiven, const QString& name, const QVector<StoneSearch::Filter>& filters)
{
    runSearch(nameGiven, name, filters, Asker::User);
}

void TfrmNaturalStones::runSearch(bool nameGiven, const QString& name, const QVector<StoneSearch::Filter>& filters,
                                  Asker asker)
{
    // Whatever the outcome, the opening's newest stones, or a search that
    // waited for the order, no longer replace it.
    m_openingTimer->stop();
    m_waiting.reset();
    m_firstPage.reset(); // the first page of a search that waited, still being read
    m_shown.searched = true;
    m_shown.name = nameGiven ? name : QString();
    m_shown.category = cbbCatalog->currentIndex() > 0 ? filterValueOf(cbbCatalog) : QString();
    m_shown.country = cbbCountry->currentIndex() > 0 ? cbbCountry->currentText() : QString();
    m_shown.colour = cbbColor->currentIndex() > 0 ? cbbColor->currentText() : QString();
    auto fail = [this, asker](const Exception& e) {
        if (asker == Asker::Opening)
            DiagnosticLog::error(lcCatalogue(), DiagnosticLog::where(u"TfrmNaturalStones", u"showNewestStones"), e);
        else
            MessageBox::error(this, e.message());
    };
    const bool chinese = (LanguageFlag == 1);
    StoneSearch::Search request;
    request.nameGiven = nameGiven;
    request.chinesePart = SplitByCharWidth(name, QStringLiteral("A"));
    request.latinPart = SplitByCharWidth(name, QStringLiteral("B"));
    request.filters = filters;
    m_request = request;
    if (StoneFinder::mustWaitForOrder()) {
        // Scanning this catalogue would hold the window for seconds; its order
        // comes within seconds, and the search runs then.
        m_waiting = WaitingSearch{nameGiven, name, filters};
        showSearching();
        m_openingTimer->start(OpeningPollMs);
        readFirstPageByScan(request, chinese);
        return;
    }
    CardView_Search->setEmptyText(noDataText());
    // Counted here so that a failure is shown; the pager reads only the pages
    // it shows. While the search index is being built, or on a large
    // catalogue, a count takes longer (StoneFinder::countIsQuick()): the
    // pager then shows the first page at once and the count follows.
    auto pages = std::make_unique<StonePages>(std::move(request), chinese);
    if (StoneFinder::countIsQuick()) {
        try {
            pages->count();
        } catch (const Exception& e) {
            fail(e);
            return;
        }
    }
    try {
        showPages(std::move(pages), chinese);
        // While the search is counted: the first page's stones.
        btnSheet->setEnabled(m_pager->recordCount() > 0);
        if (asker == Asker::User)
            CardView_Search->setFocus();
    } catch (const Exception& e) {
        fail(e);
    }
}

void TfrmNaturalStones::showPages(std::unique_ptr<SetViewPage::Source> pages, bool chinese)
{
    if (!m_pager)
        m_pager = new SetViewPage(this);
    m_pager->init(CardView_Search, std::move(pages), m_perPage,
                  chinese ? QStringLiteral("MaterialName_1,CountryName_2,CountryName_4,Selected")
                          : QStringLiteral("MaterialName_1,CountryName_en_2,CountryName_en_4,Selected"),
                  QStringLiteral("Pic,CountryID"), PageConspan, m_mainProgress, QString(), OnLine, 0, QString());
    arrangeCards();
    btnsavestone->setEnabled(m_pager->recordCount() > 0);
}

void TfrmNaturalStones::readFirstPageByScan(const StoneSearch::Search& request, bool chinese)
{
    // The scan reads the catalogue once instead of sorting all of it: a
    // fraction of a second at a million stones, where the order takes seconds.
    m_firstPage = std::make_unique<BackgroundStoneQuery>(
        StoneFinder::scanPageQuery(request, m_perPage), this,
        [this, chinese](std::optional<DataPacket> rows) { showScannedFirstPage(std::move(rows), chinese); });
}

void TfrmNaturalStones::showScannedFirstPage(std::optional<DataPacket> rows, bool chinese)
{
    // A scan that failed (logged) leaves the search waiting for the order,
    // which shows its failure if it has one too.
    if (!rows)
        return;
    CardView_Search->setEmptyText(noDataText());
    // The selection sheet reads the search itself: it waits for the order.
    showPages(std::make_unique<ScannedFirstPage>(std::move(*rows), chinese), chinese);
}

void TfrmNaturalStones::showSearch(const ShownSearch& shown)
{
    if (!shown.searched)
        return;
    const int category = cbbCatalog->findData(shown.category);
    cbbCatalog->setCurrentIndex(shown.category.isEmpty() || category < 0 ? 0 : category);
    const int country = cbbCountry->findText(shown.country);
    cbbCountry->setCurrentIndex(shown.country.isEmpty() || country < 0 ? 0 : country);
    const int colour = cbbColor->findText(shown.colour);
    cbbColor->setCurrentIndex(shown.colour.isEmpty() || colour < 0 ? 0 : colour);
    SetRadiosFromDropdowns();
    lstname->hide();
    if (shown.name.isEmpty()) {
        edtname->setText(placeholder());
        search(false, QString(), comboFilters());
    } else {
        edtname->setText(shown.name);
        search(true, shown.name, comboFilters());
    }
}

void TfrmNaturalStones::arrangeCards()
{
    CardView* view = CardView_Search;
    if (view->recordCount() == 0)
        return;
    const bool chinese = (LanguageFlag == 1);
    auto rowOf = [&](const QString& field) { return view->rowByField(field); };
    if (CardRow* pic = rowOf(QStringLiteral("Pic_Pic")))
        view->moveRow(pic, 0);
    if (CardRow* flag = rowOf(QStringLiteral("CountryID_Pic")))
        view->moveRow(flag, 2);
    if (CardRow* hidden = rowOf(chinese ? QStringLiteral("CountryName_4") : QStringLiteral("CountryName_en_4")))
        hidden->visible = false;
    if (CardRow* flag = rowOf(QStringLiteral("CountryID_Pic")))
        flag->width = 20;
    if (CardRow* selected = rowOf(QStringLiteral("Selected"))) {
        view->moveRow(selected, 2);
        selected->width = 40;
    }
    // One column: the picture across the card's width, the name below it on
    // up to two lines, then the tick box and flag, then the country.
    view->row(0)->lineCount = 8;
    if (view->rowCount() > 1)
        view->row(1)->lineCount = 2;
    view->rowsChanged();
}

// ---------------------------------------------------------------- name box and suggestions

void TfrmNaturalStones::edtnameChange(const QString& text)
{
    lstname->clear();
    if (text.isEmpty()) {
        lstname->hide();
        return;
    }
    // No suggestions while a search would wait for the stones' order: they
    // would scan the catalogue on each key.
    if (StoneFinder::mustWaitForOrder()) {
        lstname->hide();
        return;
    }
    // The search's own filters (the category by its English name, kept as the
    // item's data): a suggestion is a stone the search then finds.
    ClientDataSet rows;
    try {
        StoneFinder::suggestions(rows, text, comboFilters());
    } catch (const Exception& e) {
        DiagnosticLog::error(lcCatalogue(), DiagnosticLog::where(u"TfrmNaturalStones", u"edtnameChange"), e);
    }
    if (rows.isActive() && !rows.isEmpty()) {
        for (int r = 0; r < rows.recordCount(); ++r)
            lstname->addItem(StoneSearch::suggestionEntry(rows.textAt(r, 0), rows.textAt(r, 1), LanguageFlag == 1));
        const QPoint below = edtname->mapTo(this, QPoint(0, edtname->height()));
        lstname->setGeometry(below.x(), below.y(), qMax(edtname->width(), 260),
                             qMin(10, lstname->count()) * (lstname->sizeHintForRow(0) + 1) + 6);
        lstname->raise();
        lstname->show();
    } else {
        lstname->hide();
    }
}

void TfrmNaturalStones::edtnameEnter()
{
    if (nameIsPlaceholder())
        edtname->clear();
    edtname->deselect();
    edtname->end(false);
}

void TfrmNaturalStones::edtnameExit()
{
    if (edtname->text().isEmpty())
        edtname->setText(placeholder());
}

void TfrmNaturalStones::chooseSuggestion()
{
    QListWidgetItem* item = lstname->currentItem();
    if (!item)
        return;
    // Only the single-width characters remain: the name in Latin letters.
    const QString name = SplitByCharWidth(item->text(), QStringLiteral("B"));
    edtname->setText(name);
    lstname->hide();
    lstname->clear();
    SetRadiosFromDropdowns();
    search(true, name.trimmed(), comboFilters());
    edtname->setFocus();
}

bool TfrmNaturalStones::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edtname) {
        if (event->type() == QEvent::FocusIn)
            edtnameEnter();
        else if (event->type() == QEvent::FocusOut && !lstname->hasFocus())
            edtnameExit();
        else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Down && lstname->isVisible() && lstname->count() > 0) {
                lstname->setFocus();
                lstname->setCurrentRow(0);
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                sbSearchClick();
                lstname->clear();
                lstname->hide();
                return true;
            }
        }
    } else if (watched == lstname && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseSuggestion();
            return true;
        }
    }
    return TfrmInherit::eventFilter(watched, event);
}

void TfrmNaturalStones::sbSearchClick()
{
    if (lstname->isVisible())
        lstname->hide();
    // The quick filters show what the combo boxes search for.
    SetRadiosFromDropdowns();
    if (!nameIsPlaceholder() && !edtname->text().isEmpty())
        search(true, edtname->text().trimmed(), comboFilters());
    else
        search(false, QString(), comboFilters());
}

void TfrmNaturalStones::cxRadioGroupPropertiesChange()
{
    SetdropdownAll();
    if (!nameIsPlaceholder() && !edtname->text().isEmpty())
        search(true, edtname->text(), radioFilters());
    else
        search(false, QString(), radioFilters());
}

// ---------------------------------------------------------------- cards

void TfrmNaturalStones::CardView_SearchCellClick(int record, int rowIndex)
{
    CardRow* row = CardView_Search->row(rowIndex);
    if (!row || row->kind != CardRow::Kind::Picture)
        return;
    // The card clicked names the stone, also while the page's pictures still
    // arrive (the focus mirror into the pager's copy waits for them).
    if (!m_pager || !m_pager->selectCard(record))
        return;
    // Not modal: several product windows may be open at once; each frees itself when closed.
    auto* product = new TproductForm(this);
    try {
        product->init(m_pager->Cds(), OnLine);
    } catch (const Exception& e) {
        product->deleteLater();
        MessageBox::error(this, e.message());
        return;
    }
    product->show();
}

void TfrmNaturalStones::btnsavestoneClick()
{
    const Favourites::TickedCards stones{QStringLiteral("MyStone"), QStringLiteral("MaterialID"),
                                         QStringLiteral("MaterialID"), QStringLiteral("pleaseselectthestones"),
                                         QStringLiteral("Addstonesuccessfully")};
    Favourites::addTickedCards(this, CardView_Search->dataSet(), stones,
                               [this](const QString& key) { return translate(key); });
}

QStringList TfrmNaturalStones::sheetStoneIds() const
{
    QStringList ids;
    if (ClientDataSet* page = CardView_Search->dataSet(); page && page->isActive()) {
        const int selected = page->fieldIndex(QStringLiteral("Selected"));
        const int id = page->fieldIndex(QStringLiteral("MaterialID"));
        for (int r = 0; selected >= 0 && id >= 0 && r < page->recordCount(); ++r) {
            const QVariant tick = page->valueAt(r, selected);
            if (!tick.isNull() && tick.toInt() == 1)
                ids << page->textAt(r, id).trimmed();
        }
    }
    if (!ids.isEmpty() || !m_shown.searched)
        return ids;
    ClientDataSet first;
    StoneFinder::page(first, m_request, 0, SheetStones); // raises DovraError
    for (first.first(); first.isActive() && !first.eof(); first.next())
        ids << first.text(QStringLiteral("MaterialID")).trimmed();
    return ids;
}

void TfrmNaturalStones::btnSheetClick()
{
    QStringList ids;
    try {
        ids = sheetStoneIds();
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
        return;
    }
    TfrmSelectionSheet::open(this, ids);
}

void TfrmNaturalStones::btnCompareClick()
{
    TfrmCompare::open(this, CompareSelection::tickedIds(CardView_Search->dataSet()));
}

void TfrmNaturalStones::sWebLabel24Click()
{
    // The link comes back once the download's finish has run (WindowLinks::stoneDataLinkChanged).
    WindowLinks::instance().requestStoneDataDownload(sGauge1);
}
