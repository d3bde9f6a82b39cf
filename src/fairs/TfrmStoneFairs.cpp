/*
 * The stone fairs window: it builds its widgets in code, loads countries from the local database,
 * then fills the search boxes, commended fairs, reports, hot-fair panels and a card view of recent
 * fairs from the lists an RGetMainData worker delivers. Control runs FormCreate, worker
 * completion, FillFromWorker, FillFromLists, then ShowRecentFairs. Calendar events are built from
 * the recent fairs before prepareRecentFairs rewrites them for display, and AddFairToCalendar uses
 * a card's record number as an index into those events. Clicks turn stored ids into portal targets
 * through FairLinks and open them through WebLoginLink. FormClose runs once, from closeEvent or
 * the destructor, and stops the worker and picture loads.
 */
#include "fairs/TfrmStoneFairs.h"

#include "fairs/FairCalendar.h"
#include "fairs/FairDisplay.h"
#include "fairs/FairLinks.h"
#include "fairs/FairsLog.h"
#include "fairs/WebLabel.h"
#include "imbrel/Imbrel.h"
#include "imbrel/Mothe.h"
#include "imbrel/TPicSetType.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "platform/DiagnosticLog.h"
#include "platform/ProgramFolder.h"
#include "services/RGetImage.h"
#include "services/RGetMainData.h"
#include "ui/CardRow.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/CountryFlagFetch.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/WebLoginLink.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// One entry of the by-country panel; its tag ties a flag, a label and the click handler together.
struct CountryLink
{
    int tag;
    const char* english; // caption, and the name the portal's fair pages use
};

// The tags are not contiguous: they only identify flag, label and click, while a country's grid
// position follows its place in this array.
const CountryLink kCountries[] = {
    {0, "Italy"},
    {1, "France"},
    {2, "China"},
    {3, "Spain"},
    {4, "Finland"},
    {5, "Turkey"},
    {10, "Germany"},
    {11, "Canada"},
    {12, "India"},
    {13, "Japan"},
    {15, "Brazil"},
    {16, "Singapore"},
    {20, "United Kingdom"},
    {21, "Poland"},
    {22, "Russian Federation"},
    {23, "United Arab Emirates"},
    {24, "Australia"},
    {25, "United States"},
};

// The least width of a related fair's card; a wider list shows more cards across.
constexpr int FairCardWidth = 220;

// The hot-fair panels in the order they are filled: three rows, left then right.
const char* const kHotPanels[] = {"sPanel46", "sPanel47", "sPanel49", "sPanel48", "sPanel53", "sPanel52"};

// Untrimmed text of a field by name, empty when the field is missing; callers trim ids themselves.
QString fieldText(ClientDataSet& ds, int row, const char* field)
{
    const int index = ds.fieldIndex(QLatin1String(field));
    return index >= 0 ? ds.textAt(row, index) : QString();
}

// Returns the first direct child widget whose "Tag" property equals tag; a widget without the
// property never matches, even for tag 0, and grandchildren are not searched.
QWidget* childByTag(QWidget* panel, int tag)
{
    for (QObject* child : panel->children()) {
        if (auto* w = qobject_cast<QWidget*>(child);
            w && w->property("Tag").isValid() && w->property("Tag").toInt() == tag)
            return w;
    }
    return nullptr;
}

// The small calendar picture of the cards' "Add to calendar" button.
QPixmap calendarPicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.setBrush(Qt::white);
    p.drawRect(1, 2, 13, 12);
    p.fillRect(2, 3, 12, 3, QColor(0xc0, 0x20, 0x20));
    p.setPen(QColor(0x33, 0x33, 0x33));
    // Dots at x 3, 6, 9 and 12 on rows 8, 10 and 12: twelve points in a grid.
    for (int y = 8; y <= 12; y += 2)
        for (int x = 3; x <= 12; x += 3)
            p.drawPoint(x, y);
    return pixmap;
}

} // namespace

// The two strings go to the base class; FormCreate runs inside the constructor, so the window is
// built, and its worker possibly started, before the caller can show it.
TfrmStoneFairs::TfrmStoneFairs(QWidget* parent)
    : TfrmInherit(parent, QStringLiteral("Mui\\1033\\Brisova"), QStringLiteral("Mui\\2052\\StoneFairs"))
{
    setObjectName(QStringLiteral("frmStoneFairs"));
    FormCreate();
}

TfrmStoneFairs::~TfrmStoneFairs()
{
    // Also when the window goes with its parent, without being closed.
    FormClose();
}

// ---------------------------------------------------------------- components

void TfrmStoneFairs::buildComponents()
{
    // The window's top grid; every method that touches a widget depends on this having run, which
    // FormCreate ensures by calling it first.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(4);

    // Exhibitor search with the commended fairs.
    sPanel24 = new QGroupBox(QStringLiteral("Exhibitors search "), this);
    sPanel24->setObjectName(QStringLiteral("sPanel24"));
    auto* search = new QGridLayout(sPanel24);
    search->setVerticalSpacing(3);
    // Each label sits in column 0 and its field spans columns 1 and 2, so the Search and Exit
    // buttons in row 3 line up under the fields.
    auto addLabelled = [&](const char* labelName, const char* text, QWidget* field, int row) {
        auto* label = new QLabel(QLatin1String(text), sPanel24);
        label->setObjectName(QLatin1String(labelName));
        search->addWidget(label, row, 0);
        search->addWidget(field, row, 1, 1, 2);
    };
    FairBox = new QComboBox(sPanel24);
    FairBox->setObjectName(QStringLiteral("FairBox"));
    FairCountryBox = new QComboBox(sPanel24);
    FairCountryBox->setObjectName(QStringLiteral("FairCountryBox"));
    // The boxes take the column's width; their lists open as wide as the longest name.
    for (QComboBox* box : {FairBox, FairCountryBox}) {
        // The box stays at a minimum of 14 characters instead of growing with its longest item,
        // and ElideNone keeps popup items whole.
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(14);
        box->view()->setTextElideMode(Qt::ElideNone);
    }
    sComboBox6 = new QLineEdit(sPanel24);
    sComboBox6->setObjectName(QStringLiteral("sComboBox6"));
    addLabelled("lbStoneFair", "Stone fair:", FairBox, 0);
    addLabelled("lbCountries", "Countries:", FairCountryBox, 1);
    addLabelled("lbCompany", "Company:", sComboBox6, 2);
    sBitBtn3 = new QPushButton(QStringLiteral("Search"), sPanel24);
    sBitBtn3->setObjectName(QStringLiteral("sBitBtn3"));
    BtnExit = new QPushButton(QStringLiteral("Exit"), sPanel24);
    BtnExit->setObjectName(QStringLiteral("BtnExit"));
    search->addWidget(sBitBtn3, 3, 1);
    search->addWidget(BtnExit, 3, 2);
    // The commended fairs as a close list below the search fields.
    auto* commended = new QVBoxLayout;
    commended->setSpacing(1);
    search->addLayout(commended, 4, 0, 1, 3);
    // Ten labels, one per commended fair, the most FillFromLists fills; they start hidden and
    // ShowRecentFairs shows those that received a name.
    for (int i = 0; i < 10; ++i) {
        auto* label = new WebLabel(sPanel24);
        label->setObjectName(QStringLiteral("sWebLabel%1").arg(47 + i));
        // The Tag is only the label's position; the click handler reads the fair id from the
        // label's StoneFairID property.
        label->setProperty("Tag", i);
        label->setWordWrap(true); // a long fair name takes a second line, never cut
        commended->addWidget(label);
        commendedLabels << label;
        connect(label, &WebLabel::clicked, this, [this, label] { commendedClick(label); });
    }
    connect(sBitBtn3, &QPushButton::clicked, this, &TfrmStoneFairs::sBitBtn3Click);
    connect(BtnExit, &QPushButton::clicked, this, &TfrmStoneFairs::BtnExitClick);

    // Fair reports.
    sPanel28 = new QGroupBox(QStringLiteral("Stone Fairs Reports "), this);
    sPanel28->setObjectName(QStringLiteral("sPanel28"));
    auto* reports = new QVBoxLayout(sPanel28);
    reports->setSpacing(2);
    reports->setContentsMargins(9, 4, 9, 4);
    // Four report labels, the most FillFromLists fills; unfilled ones stay hidden.
    for (int i = 0; i < 4; ++i) {
        auto* label = new WebLabel(sPanel28);
        label->setObjectName(QStringLiteral("sWebLabel%1").arg(57 + i));
        label->setProperty("Tag", i);
        label->setWordWrap(true);
        reports->addWidget(label);
        reportLabels << label;
        connect(label, &WebLabel::clicked, this, [this, label] { reportClick(label); });
    }

    // Stone fairs by time: this year and the next.
    auto* byTime = new QGroupBox(QStringLiteral("Stone Fairs By Time"), this);
    byTime->setObjectName(QStringLiteral("sPanelByTime"));
    auto* byTimeLayout = new QVBoxLayout(byTime);
    // Builds one year's panel: twelve month buttons in two rows of six and a trailer label, each
    // button connected to handler with its month.
    auto yearPanel = [&](const char* name, int firstButton, QList<QPushButton*>& buttons, WebLabel*& trailer,
                         const char* trailerName, void (TfrmStoneFairs::*handler)(int)) {
        auto* panel = new QGroupBox(byTime);
        panel->setObjectName(QLatin1String(name));
        auto* layout = new QGridLayout(panel);
        layout->setSpacing(2);
        for (int month = 1; month <= 12; ++month) {
            auto* button = new QPushButton(QString::number(month), panel);
            // Object names count up from firstButton: sBitBtn16 to 27 for this year, sBitBtn4 to
            // 15 for the next.
            button->setObjectName(QStringLiteral("sBitBtn%1").arg(firstButton + month - 1));
            button->setProperty("Tag", month);
            button->setFixedWidth(30);
            // Month m goes to row (m-1)/6, column (m-1)%6, so month 7 starts the second row in
            // column 0.
            layout->addWidget(button, (month - 1) / 6, (month - 1) % 6);
            buttons << button;
            // The handler is a member-function pointer captured together with the month, so one
            // lambda serves both years' buttons.
            connect(button, &QPushButton::clicked, this, [this, handler, month] { (this->*handler)(month); });
        }
        trailer = new WebLabel(panel);
        trailer->setObjectName(QLatin1String(trailerName));
        trailer->setText(QStringLiteral("Exhibition Trailer"));
        layout->addWidget(trailer, 2, 0, 1, 6);
        byTimeLayout->addWidget(panel);
        return panel;
    };
    sPanelThisYear =
        yearPanel("sPanelThisYear", 16, thisYearButtons, sWebLabel65, "sWebLabel65", &TfrmStoneFairs::TimeButcheck);
    sPanelNextYear =
        yearPanel("sPanelNextYear", 4, nextYearButtons, sWebLabel66, "sWebLabel66", &TfrmStoneFairs::SecTimeBtnCleck);
    // The trailer links open themselves; the year is the one of their panel, the address the portal's.
    connect(sWebLabel65, &WebLabel::clicked, this, [this] { openAddress(sWebLabel65->property("link").toString()); });
    // Both trailer labels read their link property when clicked; FormCreate sets it after the
    // components exist.
    connect(sWebLabel66, &WebLabel::clicked, this, [this] { openAddress(sWebLabel66->property("link").toString()); });

    // Stone fairs by country: a flag and a link label per country, sharing a Tag.
    SpFairCountry = new QGroupBox(QStringLiteral("Stone Fairs By Countries"), this);
    SpFairCountry->setObjectName(QStringLiteral("SpFairCountry"));
    auto* countries = new QGridLayout(SpFairCountry);
    countries->setSpacing(3);
    countries->setVerticalSpacing(1);
    int index = 0;
    // Each country gets a flag and a caption label with the same Tag; a click on either calls
    // FairCountryClick with that tag.
    for (const CountryLink& c : kCountries) {
        auto* flag = new WebLabel(SpFairCountry);
        flag->setObjectName(QStringLiteral("FlagImage%1").arg(c.tag));
        flag->setProperty("Tag", c.tag);
        flag->setFixedSize(16, 16);
        flag->setScaledContents(true);
        auto* label = new WebLabel(SpFairCountry);
        label->setObjectName(QStringLiteral("CountryLabel%1").arg(c.tag));
        label->setProperty("Tag", c.tag);
        // FillCountryLists later compares this caption, as it stands after translation, with
        // Sys_Country names to find the country id and flag.
        label->setText(QLatin1String(c.english));
        label->setToolTip(QLatin1String(c.english)); // the Chinese file keeps the portal's spelling here
        // Two columns, so that the longest names ("United Arab Emirates") stand whole.
        countries->addWidget(flag, index / 2, (index % 2) * 2);
        countries->addWidget(label, index / 2, (index % 2) * 2 + 1);
        countryFlags << flag;
        countryLabels << label;
        // The tag is copied so each lambda captures a plain int rather than a reference to the
        // loop's entry.
        const int tag = c.tag;
        connect(flag, &WebLabel::clicked, this, [this, tag] { FairCountryClick(tag); });
        connect(label, &WebLabel::clicked, this, [this, tag] { FairCountryClick(tag); });
        ++index;
    }

    // Hot stone fairs: three rows of two panels.
    auto* hot = new QGroupBox(QStringLiteral("Hot Stone fairs"), this);
    hot->setObjectName(QStringLiteral("sPanelHotFairs"));
    auto* hotLayout = new QGridLayout(hot);
    hotLayout->setContentsMargins(6, 6, 6, 6);
    hotLayout->setSpacing(4);
    // Six panels in kHotPanels order, placed i/2 down and i%2 across; hotPanels keeps the same
    // order, which is the order hot fairs fill them.
    for (int i = 0; i < 6; ++i) {
        QGroupBox* panel = buildHotPanel(QLatin1String(kHotPanels[i]));
        // buildHotPanel creates the panel without a parent; here it is handed to the group box
        // before the layout takes it.
        panel->setParent(hot);
        hotLayout->addWidget(panel, i / 2, i % 2);
        hotPanels << panel;
    }

    // Related stone fairs: the recent fairs as cards.
    auto* related = new QGroupBox(QStringLiteral("Related Stone Fairs"), this);
    related->setObjectName(QStringLiteral("sPanelRelatedFairs"));
    auto* relatedLayout = new QVBoxLayout(related);
    relatedLayout->setContentsMargins(6, 3, 6, 6);
    relatedLayout->setSpacing(2);
    BtnAllFairsToCalendar = new QPushButton(QStringLiteral("All upcoming fairs"), related);
    BtnAllFairsToCalendar->setObjectName(QStringLiteral("BtnAllFairsToCalendar"));
    BtnAllFairsToCalendar->setToolTip(QStringLiteral("Save every upcoming fair to your calendar"));
    FairView = new CardView(related);
    FairView->setObjectName(QStringLiteral("FairView"));
    FairView->setCardWidth(FairCardWidth);
    FairView->setEmptyText(QStringLiteral("No data to display"));
    FairView->setContextMenuPolicy(Qt::CustomContextMenu);
    FairView->viewport()->setCursor(Qt::PointingHandCursor); // the cards are links
    // The button sits alone at the right; the card view gets stretch 1, so extra height goes to
    // the cards.
    relatedLayout->addWidget(BtnAllFairsToCalendar, 0, Qt::AlignRight);
    relatedLayout->addWidget(FairView, 1);
    // Needs FairView to exist; the rows decide which dataset fields each card shows.
    buildCardRows();
    connect(FairView, &CardView::cellClicked, this, &TfrmStoneFairs::FairViewCellClick);
    // Only the calendar row's button acts; a button of any other row is ignored.
    connect(FairView, &CardView::buttonClicked, this, [this](int record, CardRow* row) {
        if (row == m_calendarRow)
            AddFairToCalendar(record);
    });
    connect(FairView, &QWidget::customContextMenuRequested, this, &TfrmStoneFairs::FairViewContextMenu);
    connect(BtnAllFairsToCalendar, &QPushButton::clicked, this, &TfrmStoneFairs::AddUpcomingFairsToCalendar);

    // The loading notice, shown by FormCreate while the worker runs and hidden by FillFromLists;
    // AddUpcomingFairsToCalendar reuses its text while loading.
    info_panel = new QLabel(QStringLiteral("The data of Stone Fairs is loading, please wait..."), this);
    info_panel->setObjectName(QStringLiteral("info_panel"));
    info_panel->setAlignment(Qt::AlignCenter);
    info_panel->setWordWrap(true);
    info_panel->setStyleSheet(QStringLiteral("QLabel { color: red; background-color: #87ceeb; padding: 6px; }"));
    info_panel->hide();

    // Search and reports, fairs by time and by country side by side; the
    // related fairs below them take the height left; the hot fairs the right.
    // Extra width goes to every column, extra height to the related fairs.
    auto* left = new QVBoxLayout;
    left->addWidget(sPanel24);
    left->addWidget(sPanel28);
    left->addStretch(1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(byTime);
    middle->addWidget(SpFairCountry);
    middle->addStretch(1);
    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addWidget(related, 1, 0, 1, 2);
    grid->addWidget(hot, 0, 2, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(1, 1);
    // Added last across all three columns and both rows, centred, so the notice floats above the
    // panels instead of taking a cell of its own.
    grid->addWidget(info_panel, 0, 0, 2, 3, Qt::AlignCenter);
}

QGroupBox* TfrmStoneFairs::buildHotPanel(const QString& name)
{
    // Created without a parent, for the caller to adopt. Each child carries a Tag from 0 to 3, for
    // picture, title, flag and dates, by which FillHotFairPanel and HotWebChick find it through
    // childByTag.
    auto* panel = new QGroupBox;
    panel->setObjectName(name);
    auto* layout = new QGridLayout(panel);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    auto* picture = new WebLabel(panel);
    picture->setObjectName(name + QStringLiteral("_Picture"));
    picture->setProperty("Tag", 0);
    picture->setFixedSize(145, 45);
    picture->setScaledContents(true);
    auto* title = new WebLabel(panel);
    title->setObjectName(name + QStringLiteral("_Title"));
    title->setProperty("Tag", 1);
    title->setWordWrap(true);
    auto* flag = new QLabel(panel);
    flag->setObjectName(name + QStringLiteral("_Flag"));
    flag->setProperty("Tag", 2);
    flag->setFixedSize(16, 16);
    flag->setScaledContents(true);
    auto* dates = new QLineEdit(panel);
    dates->setObjectName(name + QStringLiteral("_Dates"));
    dates->setProperty("Tag", 3);
    // Read-only, so the dates can be selected but not edited.
    dates->setReadOnly(true);
    // The picture, the flag beside the title, the dates below them across the
    // panel: the panel is as wide as the picture or the dates, never narrower.
    layout->addWidget(picture, 0, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(flag, 1, 0, Qt::AlignTop);
    layout->addWidget(title, 1, 1);
    layout->addWidget(dates, 2, 0, 1, 2);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(3, 1); // extra height below the texts, never between them
    // Picture and title both open the link stored on the title; the panel is captured, and the
    // title is looked up at click time.
    connect(picture, &WebLabel::clicked, this, [this, panel] { HotWebChick(panel); });
    connect(title, &WebLabel::clicked, this, [this, panel] { HotWebChick(panel); });
    return panel;
}

void TfrmStoneFairs::buildCardRows()
{
    // Existing rows are cleared first, so a rebuild never duplicates rows.
    FairView->clearRows();
    CardRow* flag = FairView->createRow(QStringLiteral("CountryID_Pic"), CardRow::Kind::Picture);
    flag->width = 18;
    CardRow* title = FairView->createRow(QStringLiteral("Title"), CardRow::Kind::Text);
    title->restOfLine = true; // beside the flag, on up to two lines
    title->lineCount = 2;
    // 110 pixels at the 220-pixel card width; EndDate takes the rest of the same line.
    CardRow* begin = FairView->createRow(QStringLiteral("BeginDate"), CardRow::Kind::Text);
    begin->width = FairCardWidth / 2; // "Mar 04,2027-" and its Chinese form whole
    CardRow* end = FairView->createRow(QStringLiteral("EndDate"), CardRow::Kind::Text);
    end->restOfLine = true;
    CardRow* content = FairView->createRow(QStringLiteral("Content"), CardRow::Kind::Text);
    // 190 pixels, leaving 30 for the 18-pixel calendar button on the same line.
    content->width = FairCardWidth - 30; // the countdown, the calendar button beside it
    content->textColor = Qt::red;        // the countdown, red on white
    // A button row with no field; the click handlers tell it apart from other rows by comparing
    // with this pointer.
    m_calendarRow = FairView->createRow(QString(), CardRow::Kind::Button);
    m_calendarRow->setObjectName(QStringLiteral("FairView_AddToCalendar"));
    m_calendarRow->width = 18;
    m_calendarRow->buttonPicture = calendarPicture();
    // Kept as a hidden row; clicks read the address from the dataset itself.
    CardRow* url = FairView->createRow(QStringLiteral("TradeShowUrl"), CardRow::Kind::Text);
    url->visible = false;
    for (CardRow* row : {flag, title, begin, end, content, m_calendarRow, url})
        row->captionVisible = false;
    // Called once, after every row is configured.
    FairView->rowsChanged();
}

// ---------------------------------------------------------------- life cycle

void TfrmStoneFairs::FormCreate()
{
    // Widgets come first, since everything below sets their texts and data.
    buildComponents();
    // A failure to select the local database is logged and the window still opens;
    // FillCountryLists reads the database again under its own try.
    try {
        LocalDb::select(LocalDb::StoneData);
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FormCreate"), e);
    }
    applyLanguage();
    // After applyLanguage, the language code picks one of two fixed notice widths.
    info_panel->setFixedWidth(ls_cn_en == QLatin1String("cn") ? 185 : 291);
    if (const QString empty = translate(QStringLiteral("NoDataToDisplay")); !empty.isEmpty())
        FairView->setEmptyText(empty);

    // Captions and links of this year and the next, from today's date.
    const int year = CommonMethod::now().date().year();
    // Read once at creation: a window left open across the new year keeps these titles and trailer
    // links, while the month buttons read the year again when clicked.
    sPanelThisYear->setTitle(QString::number(year));
    sPanelNextYear->setTitle(QString::number(year + 1));
    sWebLabel65->setProperty("link", FairLinks::trailerLink(year));
    sWebLabel66->setProperty("link", FairLinks::trailerLink(year + 1));

    // The country lists come before the worker starts, because FillFromLists copies m_countryNames
    // into the events' locations.
    FillCountryLists();
    // FillFromLists and ShowRecentFairs dereference both datasets, so they must exist before any
    // worker result can arrive.
    FairCds = std::make_unique<ClientDataSet>();
    RecentStoneFairCds = std::make_unique<ClientDataSet>();
    // Index 0 is the "all" item with no data; sBitBtn3Click treats index 0 as no fair chosen.
    FairBox->addItem(translate(QStringLiteral("AllStoneFairs")).isEmpty() ? QStringLiteral("All Stone Fairs")
                                                                          : translate(QStringLiteral("AllStoneFairs")));
    // The service-fed parts start hidden and are shown as their data arrives.
    for (QGroupBox* panel : std::as_const(hotPanels))
        panel->hide();
    for (WebLabel* label : std::as_const(commendedLabels))
        label->hide();
    for (WebLabel* label : std::as_const(reportLabels))
        label->hide();

    // A non-empty NetFlag means no connection: the worker is not started and the loading notice is
    // never shown.
    if (!NetFlag.isEmpty()) {
        showListsNotReached(); // no connection: the service-fed parts stay empty, and the user is told why
        return;
    }
    info_panel->show();
    info_panel->raise();
    m_worker = new RGetMainData(QStringLiteral("B"));
    // The completed signal is the only way the lists reach the window; FillFromWorker reads the
    // worker's datasets directly.
    connect(m_worker, &ServiceWorker::completed, this, &TfrmStoneFairs::FillFromWorker);
    m_worker->start();
}

void TfrmStoneFairs::showEvent(QShowEvent* event)
{
    // The base class handles the event first; FormShow then runs on every show, not only the
    // first.
    TfrmInherit::showEvent(event);
    FormShow();
}

void TfrmStoneFairs::FormShow()
{
    // Created on the first show only; later shows keep the same person.
    if (!LoginPerson)
        LoginPerson = std::make_unique<TPerson>();
}

void TfrmStoneFairs::closeEvent(QCloseEvent* event)
{
    // FormClose runs before the base handler; the destructor calls it again, and m_closed turns
    // that second call into a no-op.
    FormClose();
    TfrmInherit::closeEvent(event);
}

void TfrmStoneFairs::FormClose()
{
    if (m_closed)
        return;
    // Set first, so a late FillFromWorker or startPictureLoads sees the window as closed and does
    // nothing.
    m_closed = true;
    // Nothing that arrives later may reach this window: the worker is stopped
    // (its completion is detached, a running call aborted), the picture loads
    // are stopped, and the picture set filling the cards is detached.
    if (m_worker)
        m_worker->stop();
    // An entry is null once its load object has been destroyed, so only live loads are stopped.
    for (const QPointer<RGetImage>& load : std::as_const(m_pictureLoads)) {
        if (load)
            load->stop();
    }
    // Loads queued but not yet started are dropped.
    m_pendingLoads.clear();
    // CheckThreadFreed runs only while the picture set this window registered is still the current
    // one, leaving any other window's set alone.
    if (m_picSet && Imbrel::currentPicSet() == m_picSet)
        CheckThreadFreed();
    // The view stops referring to RecentStoneFairCds, which the window owns.
    if (FairView)
        FairView->setDataSet(nullptr);
}

// ---------------------------------------------------------------- country lists

void TfrmStoneFairs::FillCountryLists()
{
    // Flag 1 reads the countryname column, any other value countryname_en; the column also sets
    // the list's order.
    const bool chinese = LanguageFlag == 1;
    const QString nameColumn = chinese ? QStringLiteral("countryname") : QStringLiteral("countryname_en");
    FairCountryBox->clear();
    const QString all = translate(QStringLiteral("AllCountries"));
    // A missing translation falls back to the English text, the pattern used for each translated
    // caption here.
    FairCountryBox->addItem(all.isEmpty() ? QStringLiteral("All Countries") : all);
    ClientDataSet countries;
    try {
        LocalDb::read(LocalDb::StoneData, countries,
                      QStringLiteral("select * from Sys_Country order by ") + nameColumn);
    } catch (const std::exception& e) {
        // After a failed read the box keeps only the "all" item, and the country labels get no ids
        // or flags.
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FillCountryLists"), e);
        FairCountryBox->setCurrentIndex(0);
        return;
    }
    const int idField = countries.fieldIndex(QStringLiteral("CountryID"));
    const int nameField = countries.fieldIndex(nameColumn);
    // Without both columns nothing is added and the by-country labels stay without ids.
    if (idField < 0 || nameField < 0)
        return;
    for (int row = 0; row < countries.recordCount(); ++row) {
        const QString id = countries.textAt(row, idField).trimmed();
        const QString name = countries.textAt(row, nameField);
        // The id goes with the item: the search never looks a country up by its name.
        FairCountryBox->addItem(name, id);
        // Maps id to the name in the run's language for the events' locations; a repeated id keeps
        // the last name.
        m_countryNames.insert(id, name);
    }
    FairCountryBox->setCurrentIndex(0);

    // Each by-country label is matched to a Sys_Country row by its caption, to find its id and
    // flag.
    for (WebLabel* label : std::as_const(countryLabels)) {
        QString name = label->text().trimmed();
        // With Chinese names the caption 英国 is looked up as 联合王国.
        if (chinese && name == QStringLiteral("英国"))
            name = QStringLiteral("联合王国");
        // Compared as values, never through a filter text built from the name.
        QString found;
        int matches = 0;
        for (int row = 0; row < countries.recordCount(); ++row) {
            if (countries.textAt(row, nameField).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
                found = countries.textAt(row, idField).trimmed();
                ++matches;
            }
        }
        // No match or several matches leave the label without an id or flag: an ambiguous name is
        // not guessed.
        if (matches != 1)
            continue;
        label->setProperty("CountryID", found);
        const QString file = FairDisplay::flagFile(found);
        // The flag with the label's Tag gets the picture; an empty file name, from a non-numeric
        // id, skips it.
        for (QLabel* flag : std::as_const(countryFlags)) {
            if (flag->property("Tag") != label->property("Tag") || file.isEmpty())
                continue;
            if (QFileInfo::exists(file)) {
                LoadPictureFile(flag, file);
            } else {
                // Still being fetched in the background since the start: shown when it arrives.
                connect(&CountryFlagArrivals::instance(), &CountryFlagArrivals::arrived, flag,
                        [flag, file](const QString& arrived) {
                            // The arrival signal carries every fetched file, and only the one
                            // naming this flag's file loads it; the flag is the connection's
                            // context, so the connection ends with the flag.
                            if (arrived == file)
                                LoadPictureFile(flag, file);
                        });
            }
        }
    }
}

// ---------------------------------------------------------------- fair lists

void TfrmStoneFairs::FillFromWorker()
{
    // The worker pointer is read once; a missing worker or a closed window ignores the signal.
    RGetMainData* worker = m_worker;
    if (!worker || m_closed)
        return;
    // Raw pointers to the worker's datasets, any of which may be null; FillFromLists copies what
    // it keeps.
    FairLists lists;
    lists.allFairs = worker->AFairCds.get();
    lists.commendedFairs = worker->AComFairCds.get();
    lists.reports = worker->AFairsReportsCds.get();
    lists.recentFairs = worker->ARecentStoneFairCds.get();
    lists.hotFairs = worker->AHotFairCds.get();
    FillFromLists(lists);
}

void TfrmStoneFairs::FillFromLists(const FairLists& lists)
{
    // Whatever a list holds, the notice goes and the rest is shown.
    const auto hideNotice = qScopeGuard([this] { info_panel->hide(); });
    // A list counts as delivered when it exists and is active, even if it holds no rows.
    const auto delivered = [](const ClientDataSet* list) { return list && list->isActive(); };
    // Kept so AddUpcomingFairsToCalendar can tell missing recent fairs from an answer with none to
    // come.
    m_recentFairsArrived = delivered(lists.recentFairs);
    // One delivered list is enough to mark the lists shown; otherwise the view's empty text says
    // the lists were not reached.
    if (delivered(lists.allFairs) || delivered(lists.commendedFairs) || delivered(lists.reports) ||
        m_recentFairsArrived || delivered(lists.hotFairs))
        m_lists = Lists::Shown;
    else
        showListsNotReached(); // not one call was answered

    // All fairs: the search's fair box, each item with its id.
    try {
        // Each list has its own try block, so a list that throws is only logged and the others are
        // still filled.
        if (lists.allFairs && lists.allFairs->isActive() && !lists.allFairs->isEmpty()) {
            // FairCds keeps a copy for citiesOf below, which needs it filled first; without all
            // fairs the events get no city.
            FairCds->copyFrom(*lists.allFairs);
            for (int row = 0; row < FairCds->recordCount(); ++row) {
                // Items are appended after the "all" item, so item i+1 holds row i, with the
                // fair's id as the item's data.
                FairBox->addItem(fieldText(*FairCds, row, "StoneFairName"),
                                 fieldText(*FairCds, row, "StoneFairID").trimmed());
            }
        }
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FillFromWorker", u"all fairs"), e);
    }

    // Commended fairs and reports: the links are built when clicked, with the login of that moment.
    try {
        if (ClientDataSet* ds = lists.commendedFairs; ds && ds->isActive()) {
            // At most ten, one per label; labels past the list keep empty text and ShowRecentFairs
            // leaves them hidden.
            const int n = qMin(10, ds->recordCount());
            for (int i = 0; i < n; ++i) {
                WebLabel* label = commendedLabels.at(i);
                label->setText(fieldText(*ds, i, "StoneFairName"));
                label->setProperty("StoneFairID", fieldText(*ds, i, "StoneFairID").trimmed());
            }
        }
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FillFromWorker", u"commended fairs"),
                             e);
    }
    try {
        if (ClientDataSet* ds = lists.reports; ds && ds->isActive()) {
            // At most four; unlike the commended labels, report labels are shown here directly.
            const int n = qMin(4, ds->recordCount());
            for (int i = 0; i < n; ++i) {
                WebLabel* label = reportLabels.at(i);
                label->setText(fieldText(*ds, i, "RetrospectTitle"));
                label->setProperty("ShowID", fieldText(*ds, i, "ShowID").trimmed());
                label->setProperty("Menu", fieldText(*ds, i, "Menu").trimmed());
                label->show();
            }
        }
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FillFromWorker", u"reports"), e);
    }

    // Recent fairs (kept as delivered for the calendar) and hot fairs.
    try {
        if (lists.recentFairs && lists.recentFairs->isActive()) {
            // Copied before ShowRecentFairs rewrites the dates for display, so eventsOf parses the
            // service's own date strings.
            RecentStoneFairCds->copyFrom(*lists.recentFairs);
            FairCalendar::Places places;
            places.cityByFairId = FairCalendar::citiesOf(*FairCds);
            places.countryNameById = m_countryNames;
            // One event per row in row order, so event i belongs to card record i.
            m_events = FairCalendar::eventsOf(*RecentStoneFairCds, places);
        }
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FillFromWorker", u"recent fairs"), e);
    }
    try {
        if (ClientDataSet* ds = lists.hotFairs; ds && ds->isActive()) {
            // One panel per hot fair; panels without a fair stay hidden.
            const int n = qMin(int(hotPanels.size()), ds->recordCount());
            for (int i = 0; i < n; ++i)
                FillHotFairPanel(hotPanels.at(i), *ds, i);
        }
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"FillFromWorker", u"hot fairs"), e);
    }

    try {
        // Runs whatever arrived; without active recent fairs it only updates the commended labels'
        // visibility.
        ShowRecentFairs();
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"ShowRecentFairs"), e);
    }
}

void TfrmStoneFairs::showListsNotReached()
{
    m_lists = Lists::NotReached;
    // The empty text shows only while the view has no records; m_lists also chooses the calendar
    // messages.
    FairView->setEmptyText(translate(QStringLiteral("FairsNotReached")));
}

void TfrmStoneFairs::FillHotFairPanel(QGroupBox* panel, ClientDataSet& hotFairs, int row)
{
    const QString pictureUrl = fieldText(hotFairs, row, "PictureUrl").trimmed();
    const QString countryId = fieldText(hotFairs, row, "CountryID").trimmed();
    // Tag 0 is the picture; no URL means no load, and the cache file name is taken from the URL.
    if (auto* picture = qobject_cast<QLabel*>(childByTag(panel, 0)); picture && !pictureUrl.isEmpty()) {
        loadPicture(picture, pictureUrl, DataLocation::cacheFolder(QStringLiteral("picture/")),
                    CommonMethod::ExtractUrlFileName(pictureUrl));
    }
    if (auto* title = qobject_cast<QLabel*>(childByTag(panel, 1))) {
        title->setText(fieldText(hotFairs, row, "Title"));
        // The title keeps the fair's address for HotWebChick, which opens it through the login
        // link.
        title->setProperty("link", fieldText(hotFairs, row, "TradeShowUrl").trimmed());
    }
    if (auto* flag = qobject_cast<QLabel*>(childByTag(panel, 2))) {
        // The flag from the local cache by the country's id; fetched only when missing.
        const QString file = FairDisplay::flagFile(countryId);
        // When the cached flag cannot be loaded, it is fetched from Images/Country/<id>.jpg into
        // the same cache file; flagFile has already checked that the id is numeric.
        if (!file.isEmpty() && !LoadPictureFile(flag, file)) {
            loadPicture(flag, QStringLiteral("Images/Country/") + countryId + QStringLiteral(".jpg"),
                        DataLocation::cacheFolder(QStringLiteral("country/")), countryId + QStringLiteral(".jpg"));
        }
    }
    if (auto* dates = qobject_cast<QLineEdit*>(childByTag(panel, 3))) {
        dates->setText(
            FairDisplay::hotFairDates(fieldText(hotFairs, row, "BeginDate"), fieldText(hotFairs, row, "EndDate")));
        // As wide as its text, so the dates are read whole (the panel widens with it).
        QStyleOptionFrame option;
        option.initFrom(dates);
        // The text width plus 6 pixels of slack becomes the line edit's full size through the
        // style, which adds the frame and margins.
        const QSize text(dates->fontMetrics().horizontalAdvance(dates->text()) + 6, dates->fontMetrics().height());
        dates->setMinimumWidth(dates->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, dates).width());
        // The cursor goes to the start, so a field narrower than its text shows the beginning of
        // the dates.
        dates->setCursorPosition(0);
    }
    panel->show();
}

void TfrmStoneFairs::loadPicture(QLabel* image, const QString& url, const QString& folder, const QString& fileName)
{
    // Without a file name there is nothing to cache the picture under, so nothing is queued.
    if (fileName.isEmpty())
        return;
    // Started once the lists are on screen: starting a thread each costs the first paint.
    if (m_pendingLoads.isEmpty())
        QTimer::singleShot(0, this, &TfrmStoneFairs::startPictureLoads);
    // Only the first queued load schedules the zero-delay timer, and later ones join the same
    // batch; the image is held by QPointer in case it goes before the batch starts.
    m_pendingLoads.append({QPointer<QLabel>(image), url, folder, fileName});
}

void TfrmStoneFairs::startPictureLoads()
{
    // The queue is taken and emptied first, so a closed window drops it and a load queued
    // meanwhile schedules a new batch.
    const QVector<PendingLoad> pending = std::exchange(m_pendingLoads, {});
    if (m_closed)
        return;
    // Loads whose objects are gone leave null entries; they are pruned before more are added.
    m_pictureLoads.removeAll(nullptr);
    for (const PendingLoad& load : pending) {
        // As StartPictureLoad, but kept so that closing the window can stop it.
        if (load.image)
            m_pictureLoads << QPointer<RGetImage>(new RGetImage(load.image, load.url, load.folder, load.fileName));
    }
}

int TfrmStoneFairs::pictureLoadsRunning() const
{
    // Queued loads count as running, plus each started load whose object still exists.
    int running = int(m_pendingLoads.size());
    for (const QPointer<RGetImage>& load : m_pictureLoads)
        running += load ? 1 : 0;
    return running;
}

void TfrmStoneFairs::ShowRecentFairs()
{
    // Labels without a fair name stay hidden; this runs on every fill, even without recent fairs.
    for (WebLabel* label : std::as_const(commendedLabels))
        label->setVisible(!label->text().isEmpty());
    if (!RecentStoneFairCds->isActive())
        return;
    // The countdown texts come from translations and replace the struct's defaults, so an empty
    // translation gives an empty text rather than the English one.
    const int bad = FairDisplay::prepareRecentFairs(
        *RecentStoneFairCds, CommonMethod::now(),
        {translate(QStringLiteral("FairOnNow")), translate(QStringLiteral("FairOver"))});
    // Unreadable dates are logged once, as a count; those rows are still shown, with empty dates.
    if (bad > 0)
        DiagnosticLog::error(lcFairs(), DiagnosticLog::where(u"TfrmStoneFairs", u"ShowRecentFairs"),
                             QStringLiteral("%1 recent fair(s) with a date that cannot be read").arg(bad));
    // Called after prepareRecentFairs, so the CountryID field already holds flag file paths.
    PicCdsSet(RecentStoneFairCds.get(), QStringLiteral("CountryID"), nullptr, OnLine, nullptr);
    // Remembered so that FormClose frees only the picture set this window made current.
    m_picSet = Imbrel::currentPicSet();
    FairView->setDataSet(RecentStoneFairCds.get());
    // The view is attached after the rewrite and the picture setup; the cursor goes back to the
    // first record.
    if (RecentStoneFairCds->recordCount() > 0)
        RecentStoneFairCds->first();
}

// ---------------------------------------------------------------- clicks

void TfrmStoneFairs::openAddress(const QString& url)
{
    // Failures are reported with the two translated texts from addressTexts.
    CommonMethod::OpenUrl(this, url, addressTexts());
}

CommonMethod::AddressTexts TfrmStoneFairs::addressTexts() const
{
    return {translate(QStringLiteral("AddressNotOpened")), translate(QStringLiteral("CopyAddress"))};
}

void TfrmStoneFairs::openTarget(const QString& target)
{
    // Relative targets and the full TradeShowUrl addresses of cards and hot fairs all go through
    // WebLoginLink::build.
    openAddress(WebLoginLink::build(target));
}

void TfrmStoneFairs::commendedClick(WebLabel* label)
{
    openTarget(FairLinks::commendedFairTarget(label->property("StoneFairID").toString()));
}

void TfrmStoneFairs::reportClick(WebLabel* label)
{
    openTarget(FairLinks::reportTarget(label->property("ShowID").toString(), label->property("Menu").toString()));
}

void TfrmStoneFairs::FairCountryClick(int tag)
{
    // Tags are unique in kCountries, so at most one label matches.
    WebLabel* label = nullptr;
    for (WebLabel* l : std::as_const(countryLabels)) {
        if (l->property("Tag").toInt() == tag)
            label = l;
    }
    if (!label)
        return;
    // The portal's fair pages are named in English: the hint in Chinese, the caption in English.
    const QString country = ls_cn_en == QLatin1String("cn") ? label->toolTip() : label->text();
    // countryTarget encodes the name, so "United Arab Emirates" gives
    // "fairs/United%20Arab%20Emirates-stone.htm".
    openTarget(FairLinks::countryTarget(country));
}

void TfrmStoneFairs::FairViewCellClick(int record, int rowIndex)
{
    if (FairView->row(rowIndex) == m_calendarRow)
        return; // the card's calendar button
    ClientDataSet* ds = FairView->dataSet();
    // The record number comes from the view and is checked against the attached dataset before it
    // is read.
    if (!ds || record < 0 || record >= ds->recordCount())
        return;
    // The address is read from the displayed dataset; prepareRecentFairs leaves TradeShowUrl
    // unchanged.
    const QString url = fieldText(*ds, record, "TradeShowUrl").trimmed();
    if (!url.isEmpty())
        openTarget(url);
}

void TfrmStoneFairs::FairViewContextMenu(const QPoint& pos)
{
    // pos is in FairView's coordinates, while hit testing works in viewport coordinates.
    const CardView::Hit hit = FairView->hitTest(FairView->viewport()->mapFrom(FairView, pos));
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("FairViewMenu"));
    // The menu deletes itself once closed, so each right-click makes a new one without piling them
    // up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString addText = translate(QStringLiteral("AddToCalendar"));
    QAction* add = menu->addAction(addText.isEmpty() ? QStringLiteral("Add to calendar") : addText);
    add->setObjectName(QStringLiteral("actAddToCalendar"));
    // A click outside any card gives a negative record: the one-fair action is disabled, and the
    // all-fairs action stays enabled.
    add->setEnabled(hit.record >= 0);
    const int record = hit.record;
    connect(add, &QAction::triggered, this, [this, record] { AddFairToCalendar(record); });
    const QString allText = translate(QStringLiteral("AllUpcomingFairs"));
    QAction* all = menu->addAction(allText.isEmpty() ? QStringLiteral("All upcoming fairs") : allText);
    all->setObjectName(QStringLiteral("actAllUpcomingFairs"));
    connect(all, &QAction::triggered, this, &TfrmStoneFairs::AddUpcomingFairsToCalendar);
    // popup does not block; the actions run later, after this method has returned.
    menu->popup(FairView->mapToGlobal(pos));
}

void TfrmStoneFairs::HotWebChick(QGroupBox* panel)
{
    auto* title = qobject_cast<QLabel*>(childByTag(panel, 1));
    if (!title)
        return;
    // The link FillHotFairPanel stored; it stays empty until the panel is filled.
    const QString target = title->property("link").toString();
    if (!target.isEmpty())
        openTarget(target);
}

void TfrmStoneFairs::sBitBtn3Click()
{
    // Ids are taken from the chosen items; names never become a query.
    const QString fairId = FairBox->currentIndex() > 0 ? FairBox->currentData().toString() : QString();
    const QString countryId = FairCountryBox->currentIndex() > 0 ? FairCountryBox->currentData().toString() : QString();
    // The typed company name is encoded by exhibitorSearchTarget; empty ids stay empty parameters.
    openTarget(FairLinks::exhibitorSearchTarget(countryId, sComboBox6->text(), fairId));
}

void TfrmStoneFairs::BtnExitClick()
{
    close();
}

void TfrmStoneFairs::TimeButcheck(int month)
{
    // The year is read when clicked, unlike the panel title, which is set at creation.
    openTarget(FairLinks::monthTarget(CommonMethod::now().date().year(), month));
}

void TfrmStoneFairs::SecTimeBtnCleck(int month)
{
    // The same as TimeButcheck, for the next year.
    openTarget(FairLinks::monthTarget(CommonMethod::now().date().year() + 1, month));
}

// ---------------------------------------------------------------- calendar

void TfrmStoneFairs::AddFairToCalendar(int record)
{
    // The card's record number is used as an index into m_events, which eventsOf built in dataset
    // row order.
    if (record < 0 || record >= m_events.size())
        return;
    const FairEvent& event = m_events.at(record);
    // The writer would leave this event out, so the user is warned instead of getting a calendar
    // with no events.
    if (!event.firstDay.isValid()) {
        MessageBox::warning(this, translate(QStringLiteral("FairHasNoDates")));
        return;
    }
    // A single fair's file is named after its title.
    saveCalendar({event}, FairCalendar::fileNameFor(event));
}

void TfrmStoneFairs::AddUpcomingFairsToCalendar()
{
    // Only the events not over by today, still in row order.
    const QVector<FairEvent> events = FairCalendar::upcoming(m_events, CommonMethod::now().date());
    if (events.isEmpty()) {
        // No fairs because none arrived is not the same as none to come.
        if (m_lists == Lists::Loading)
            MessageBox::information(this, info_panel->text());
        else if (!m_recentFairsArrived)
            MessageBox::information(this, translate(QStringLiteral("CalendarPortalNotReached")));
        else
            MessageBox::information(this, translate(QStringLiteral("NoUpcomingFairs")));
        return;
    }
    saveCalendar(events, QStringLiteral("Stone fairs.ics"));
}

void TfrmStoneFairs::saveCalendar(const QVector<FairEvent>& events, const QString& suggestedName)
{
    // An empty name means the dialog was cancelled, and nothing is written.
    const QString fileName = FileDialogs::saveCalendarFileName(this, suggestedName);
    if (fileName.isEmpty())
        return;
    QString error;
    // save writes the whole file or nothing; with no stamp given, each DTSTAMP is the time of
    // writing.
    if (!ICalendarWriter().save(fileName, events, &error)) {
        MessageBox::warning(this, translate(QStringLiteral("CalendarNotSaved")) + QLatin1Char(' ') + error);
        return;
    }
    // Opening the file is offered only after it has been saved.
    if (MessageBox::question(this, translate(QStringLiteral("CalendarSavedOpen"))))
        CommonMethod::OpenLocalFile(this, fileName, addressTexts());
}
