#include "catalogue/TfrmCompare.h"

#include "catalogue/CompareList.h"
#include "catalogue/CompareSelection.h"
#include "catalogue/CompareStones.h"
#include "catalogue/ProductTabs.h"
#include "catalogue/TproductForm.h"
#include "choice/SimilarStones.h"
#include "dovra/StoneNameIndex.h"
#include "imbrel/ImageUtil.h"
#include "platform/ClientDataSet.h"
#include "platform/Connectivity.h"
#include "platform/DataLocation.h"
#include "platform/Exception.h"
#include "services/CorvantaServiceSoap.h"
#include "services/PortalCall.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"
#include "ui/CommonMethod.h"
#include "ui/CountryFlagFetch.h"
#include "ui/Favourites.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {
constexpr int ServiceTimeoutMs = 15000;
constexpr int SubstituteCount = 8;
const QSize PictureSize(150, 100);

bool chinese()
{
    return LanguageFlag == 1;
}

LanguageManager compareTexts()
{
    LanguageManager texts(QStringLiteral("Mui\\1033\\EnCompare"), QStringLiteral("Mui\\2052\\Compare"));
    texts.setCurrentLanguageIndex(LanguageFlag);
    return texts;
}

bool isTestRow(CompareTable::Row row)
{
    return row == CompareTable::Row::Density || row == CompareTable::Row::WaterAbsorption ||
           row == CompareTable::Row::CompressiveStrength || row == CompareTable::Row::FlexuralStrength;
}

QString markSymbol(CompareMark mark)
{
    switch (mark) {
    case CompareMark::Meets:
        return QStringLiteral("\u2713");
    case CompareMark::Below:
        return QStringLiteral("\u2717");
    case CompareMark::Unknown:
        break;
    }
    return QStringLiteral("?");
}

QColor markColour(CompareMark mark)
{
    switch (mark) {
    case CompareMark::Meets:
        return QColor(0x1b, 0x7a, 0x2f);
    case CompareMark::Below:
        return QColor(0xb3, 0x1b, 0x1b);
    case CompareMark::Unknown:
        break;
    }
    return QColor(0x60, 0x60, 0x60);
}
} // namespace

TfrmCompare::TfrmCompare(QWidget* parent)
    : QWidget(parent, Qt::Window),
      lmCompare(QStringLiteral("Mui\\1033\\EnCompare"), QStringLiteral("Mui\\2052\\Compare"))
{
    setObjectName(QStringLiteral("frmCompare"));
    setAttribute(Qt::WA_DeleteOnClose);
    lmCompare.setCurrentLanguageIndex(LanguageFlag);
    buildWindow();
    lmCompare.translateComponents(this);
}

TfrmCompare::~TfrmCompare()
{
    cancelCalls();
}

// ---------------------------------------------------------------- opening

TfrmCompare* TfrmCompare::open(QWidget* parent, const QVector<qint64>& ticked)
{
    const LanguageManager texts = compareTexts();
    const CompareSelection::Choice choice = CompareSelection::choose(ticked, CompareList::instance().ids());
    if (choice.verdict != CompareSelection::Verdict::Ready) {
        MessageBox::information(parent, texts.translate(choice.messageKey()));
        return nullptr;
    }
    std::vector<std::unique_ptr<ClientDataSet>> stones;
    try {
        for (qint64 id : choice.ids) {
            if (auto stone = CompareStones::read(id))
                stones.push_back(std::move(stone));
        }
    } catch (const Exception& e) {
        MessageBox::error(parent, e.message());
        return nullptr;
    }
    // A stone listed earlier may have left the catalogue since.
    if (int(stones.size()) < CompareSelection::Least) {
        MessageBox::information(parent, texts.translate(QStringLiteral("CompareTooFew")));
        return nullptr;
    }
    auto* window = new TfrmCompare(parent);
    window->init(std::move(stones));
    window->show();
    return window;
}

void TfrmCompare::init(std::vector<std::unique_ptr<ClientDataSet>> stones)
{
    m_stones = std::move(stones);
    makeTable();
    // The calls first: the portal works while the window fills its table.
    for (int column = 0; column < int(m_stones.size()); ++column)
        askPortal(column);
    fillTable();
    fillChart();
}

bool TfrmCompare::addColumn(std::unique_ptr<ClientDataSet> stone)
{
    if (!stone)
        return false;
    if (int(m_stones.size()) >= CompareSelection::Most) {
        MessageBox::information(this, translate(QStringLiteral("CompareFull")));
        return false;
    }
    const qint64 id = stone->text(QStringLiteral("MaterialID")).trimmed().toLongLong();
    for (const auto& shown : m_stones) {
        if (shown->text(QStringLiteral("MaterialID")).trimmed().toLongLong() == id) {
            MessageBox::information(this, translate(QStringLiteral("CompareAlreadyShown")));
            return false;
        }
    }
    m_stones.push_back(std::move(stone));
    makeTable();
    askPortal(int(m_stones.size()) - 1);
    fillTable();
    fillChart();
    return true;
}

// ---------------------------------------------------------------- building the window

void TfrmCompare::buildWindow()
{
    setWindowTitle(QStringLiteral("Compare Stones"));
    resize(965, 688);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 6);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splCompare"));
    splitter->setChildrenCollapsible(false);
    grdCompare = new QTableWidget(splitter);
    grdCompare->setObjectName(QStringLiteral("grdCompare"));
    grdCompare->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdCompare->setSelectionMode(QAbstractItemView::NoSelection);
    grdCompare->setFocusPolicy(Qt::NoFocus);
    grdCompare->setWordWrap(true);
    grdCompare->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grdCompare->horizontalHeader()->setMinimumSectionSize(150);
    grdCompare->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdCompare->setMinimumHeight(200);

    auto* chart = new QChart;
    chart->setObjectName(QStringLiteral("chart"));
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chtTests = new QChartView(chart, splitter);
    chtTests->setObjectName(QStringLiteral("chtTests"));
    chtTests->setRenderHint(QPainter::Antialiasing);
    chtTests->setMinimumHeight(170);

    // Substitutes for the first stone, beside the chart once asked for.
    grpSubstitutes = new QGroupBox(QStringLiteral("Substitutes"), splitter);
    grpSubstitutes->setObjectName(QStringLiteral("grpSubstitutes"));
    grpSubstitutes->hide();
    auto* substitutes = new QVBoxLayout(grpSubstitutes);
    substitutes->setContentsMargins(6, 6, 6, 6);
    btnSubstitute = new QPushButton(QStringLiteral("Find a Substitute"), this);
    btnSubstitute->setObjectName(QStringLiteral("btnSubstitute"));
    chkSameStandard = new QCheckBox(QStringLiteral("Meets the same standard"), this);
    chkSameStandard->setObjectName(QStringLiteral("chkSameStandard"));
    lstSubstitutes = new QListWidget(grpSubstitutes);
    lstSubstitutes->setObjectName(QStringLiteral("lstSubstitutes"));
    lstSubstitutes->setIconSize(QSize(16, 16));
    // The list takes the room left beside the chart; it asks for none of its own.
    lstSubstitutes->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    lstSubstitutes->setMinimumHeight(48);
    substitutes->addWidget(lstSubstitutes, 1);
    auto* chosen = new QHBoxLayout;
    btnOpenSubstitute = new QPushButton(QStringLiteral("Open"), grpSubstitutes);
    btnOpenSubstitute->setObjectName(QStringLiteral("btnOpenSubstitute"));
    btnAddSubstitute = new QPushButton(QStringLiteral("Add as Column"), grpSubstitutes);
    btnAddSubstitute->setObjectName(QStringLiteral("btnAddSubstitute"));
    chosen->addStretch(1);
    chosen->addWidget(btnOpenSubstitute);
    chosen->addWidget(btnAddSubstitute);
    substitutes->addLayout(chosen);
    connect(btnSubstitute, &QPushButton::clicked, this, &TfrmCompare::btnSubstituteClick);
    connect(chkSameStandard, &QCheckBox::toggled, this, [this] {
        if (lstSubstitutes->count() > 0)
            btnSubstituteClick();
    });
    connect(btnOpenSubstitute, &QPushButton::clicked, this, &TfrmCompare::btnOpenSubstituteClick);
    connect(btnAddSubstitute, &QPushButton::clicked, this, &TfrmCompare::btnAddSubstituteClick);
    connect(lstSubstitutes, &QListWidget::itemDoubleClicked, this, &TfrmCompare::btnOpenSubstituteClick);

    auto* lower = new QWidget(splitter);
    auto* lowerRow = new QHBoxLayout(lower);
    lowerRow->setContentsMargins(0, 0, 0, 0);
    lowerRow->addWidget(chtTests, 3);
    lowerRow->addWidget(grpSubstitutes, 2);
    splitter->addWidget(grdCompare);
    splitter->addWidget(lower);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // At the opening size the table shows whole (pictures, fifteen rows) above the chart.
    chtTests->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
    splitter->setSizes({420, 210});
    column->addWidget(splitter, 1);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const QString& name, const QString& text, void (TfrmCompare::*handler)()) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, handler);
        return b;
    };
    btnSaveAll =
        button(QStringLiteral("btnSaveAll"), QStringLiteral("Save All to My Stones"), &TfrmCompare::btnSaveAllClick);
    btnCopy = button(QStringLiteral("btnCopy"), QStringLiteral("Copy as Table"), &TfrmCompare::btnCopyClick);
    buttons->addWidget(btnSubstitute);
    buttons->addWidget(chkSameStandard);
    buttons->addStretch(1);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnSaveAll);
    column->addLayout(buttons);
}

void TfrmCompare::makeTable()
{
    QVector<CompareColumn> columns;
    for (const auto& stone : m_stones)
        columns.append(CompareStones::columnOf(*stone, chinese()));
    auto table = std::make_unique<CompareTable>(columns, [this](const QString& key) { return translate(key); });
    // Counts that have arrived stay with their stones.
    if (m_table) {
        for (int was = 0; was < m_table->columnCount(); ++was) {
            for (int now = 0; now < table->columnCount(); ++now) {
                if (table->column(now).materialId != m_table->column(was).materialId)
                    continue;
                for (int list = 0; list < CompareTable::PortalListCount; ++list)
                    table->setCount(now, CompareTable::PortalList(list),
                                    m_table->count(was, CompareTable::PortalList(list)));
            }
        }
    }
    m_table = std::move(table);
}

void TfrmCompare::fillTable()
{
    for (const QMetaObject::Connection& arrival : std::as_const(m_flagArrivals))
        disconnect(arrival);
    m_flagArrivals.clear();
    // One layout of the table for all its cells, not one per cell.
    grdCompare->setUpdatesEnabled(false);
    grdCompare->clear();
    grdCompare->setRowCount(CompareTable::RowCount);
    grdCompare->setColumnCount(m_table->columnCount());
    QStringList names;
    for (const CompareColumn& stone : m_table->columns()) {
        const QString name = chinese() && !stone.chineseName.isEmpty() ? stone.chineseName : stone.englishName;
        names.append(name.isEmpty() ? CompareTable::missing() : name);
    }
    grdCompare->setHorizontalHeaderLabels(names);
    for (int r = 0; r < CompareTable::RowCount; ++r) {
        grdCompare->setVerticalHeaderItem(r, new QTableWidgetItem(m_table->label(CompareTable::Row(r))));
        fillRow(CompareTable::Row(r));
    }
    fitRows();
    grdCompare->setUpdatesEnabled(true);
    // A flag not fetched yet is shown when the background flag fetch brings it.
    m_flagArrivals.append(
        connect(&CountryFlagArrivals::instance(), &CountryFlagArrivals::arrived, this, [this](const QString& file) {
            for (const CompareColumn& stone : m_table->columns()) {
                if (stone.flagFile == file) {
                    fillRow(CompareTable::Row::Country);
                    return;
                }
            }
        }));
}

void TfrmCompare::fillRow(CompareTable::Row row)
{
    const int r = int(row);
    const bool differs = m_table->differs(row);
    for (int c = 0; c < m_table->columnCount(); ++c) {
        if (row == CompareTable::Row::Picture) {
            showPicture(c);
            continue;
        }
        QString text = m_table->cell(row, c);
        auto* item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        if (isTestRow(row)) {
            const CompareMark mark = m_table->mark(row, c);
            text += QStringLiteral("  ") + markSymbol(mark);
            item->setForeground(markColour(mark));
            item->setToolTip(m_table->markText(mark));
        } else if (row == CompareTable::Row::Verdicts) {
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
            item->setToolTip(text); // the row shows its first lines
        } else if (row == CompareTable::Row::Country) {
            const QString flag = m_table->column(c).flagFile;
            if (QFileInfo::exists(flag))
                item->setIcon(QIcon(QPixmap(flag)));
        }
        item->setText(text);
        if (differs)
            item->setBackground(QColor(0xff, 0xf1, 0xc8));
        grdCompare->setItem(r, c, item);
    }
    if (QTableWidgetItem* header = grdCompare->verticalHeaderItem(r)) {
        QFont font = header->font();
        font.setBold(differs);
        header->setFont(font);
    }
}

void TfrmCompare::showPicture(int column)
{
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("imgStone%1").arg(column + 1));
    picture->setFixedSize(PictureSize);
    picture->setScaledContents(true);
    picture->setAlignment(Qt::AlignCenter);
    auto* cell = new QWidget;
    auto* layout = new QHBoxLayout(cell);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(picture, 0, Qt::AlignCenter);
    grdCompare->setCellWidget(int(CompareTable::Row::Picture), column, cell);
    grdCompare->setRowHeight(int(CompareTable::Row::Picture), PictureSize.height() + 6);
    const CompareColumn& stone = m_table->column(column);
    const QImage own = stone.pictureFile.isEmpty() ? QImage() : pictureAtCellSize(stone.pictureFile);
    if (!own.isNull()) {
        picture->setPixmap(QPixmap::fromImage(own));
        return;
    }
    picture->setPixmap(noPhoto());
    // The download shows the stone's own picture when it comes; offline the no-photo picture stays.
    if (!stone.pictureFile.isEmpty() && Connectivity::isConnected())
        CommonMethod::StartPictureLoad(picture, stone.pictureUrl, DataLocation::cacheFolder(QStringLiteral("picture/")),
                                       QFileInfo(stone.pictureFile).fileName());
}

void TfrmCompare::fillChart()
{
    QChart* chart = chtTests->chart();
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes())
        chart->removeAxis(axis);
    chart->setTitle(translate(QStringLiteral("ChartTitle")));
    auto* bars = new QBarSeries;
    double highest = 100;
    for (const CompareColumn& stone : m_table->columns()) {
        const QString name = chinese() && !stone.chineseName.isEmpty() ? stone.chineseName : stone.englishName;
        auto* set = new QBarSet(name);
        for (const auto& percent : stone.percents) {
            // A value without a limit to compare has no bar.
            set->append(percent.value_or(0));
            highest = std::max(highest, percent.value_or(0));
        }
        bars->append(set);
    }
    chart->addSeries(bars);
    auto* measures = new QBarCategoryAxis;
    for (CompareTable::Row row : {CompareTable::Row::Density, CompareTable::Row::WaterAbsorption,
                                  CompareTable::Row::CompressiveStrength, CompareTable::Row::FlexuralStrength})
        measures->append(m_table->label(row));
    chart->addAxis(measures, Qt::AlignBottom);
    bars->attachAxis(measures);
    auto* percent = new QValueAxis;
    percent->setRange(0, std::min(highest * 1.1, 1000.0));
    percent->setTickCount(5);
    percent->applyNiceNumbers();
    percent->setLabelFormat(QStringLiteral("%d%%"));
    chart->addAxis(percent, Qt::AlignLeft);
    bars->attachAxis(percent);
    // The published minimum: 100 % on every measure.
    auto* limit = new QLineSeries;
    limit->setName(translate(QStringLiteral("ChartLimit")));
    limit->append(-0.5, 100);
    limit->append(3.5, 100);
    QPen pen(QColor(0xb3, 0x1b, 0x1b));
    pen.setStyle(Qt::DashLine);
    pen.setWidth(2);
    limit->setPen(pen);
    chart->addSeries(limit);
    limit->attachAxis(measures);
    limit->attachAxis(percent);
    connect(bars, &QBarSeries::hovered, this, [this](bool status, int index, QBarSet* set) {
        if (!status || !set) {
            QToolTip::hideText();
            return;
        }
        QString text = CompareTable::missing();
        for (const CompareColumn& stone : m_table->columns()) {
            const QString name = chinese() && !stone.chineseName.isEmpty() ? stone.chineseName : stone.englishName;
            if (name == set->label() && index >= 0 && index < CompareColumn::MeasureCount && stone.percents[index])
                text = QString::number(*stone.percents[index], 'f', 0) + QStringLiteral(" %");
        }
        QToolTip::showText(QCursor::pos(), set->label() + QStringLiteral(": ") + text, chtTests);
    });
}

void TfrmCompare::fitRows()
{
    grdCompare->resizeRowsToContents();
    grdCompare->setRowHeight(int(CompareTable::Row::Picture), PictureSize.height() + 6);
    // The verdicts take at most three lines; the cell's tip holds them all.
    const int verdicts = int(CompareTable::Row::Verdicts);
    const int most = grdCompare->fontMetrics().lineSpacing() * 3 + 6;
    if (grdCompare->rowHeight(verdicts) > most)
        grdCompare->setRowHeight(verdicts, most);
}

QImage TfrmCompare::pictureAtCellSize(const QString& file)
{
    // Decoded at the size it is drawn at: a stone's picture is far larger than its cell.
    QImageReader reader(file);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (full.isValid())
        reader.setScaledSize(full.scaled(PictureSize, Qt::KeepAspectRatioByExpanding));
    return reader.read();
}

const QPixmap& TfrmCompare::noPhoto()
{
    if (m_noPhoto.isNull()) {
        const QImage cached =
            pictureAtCellSize(DataLocation::cacheFolder(QStringLiteral("picture/")) + QStringLiteral("Nophoto.jpg"));
        m_noPhoto =
            QPixmap::fromImage(cached.isNull() ? QImage::fromData(ImageUtil::BuiltInNoPhoto().data, "JPEG") : cached);
    }
    return m_noPhoto;
}

// ---------------------------------------------------------------- portal counts

int TfrmCompare::pendingCalls() const
{
    return int(std::count_if(m_calls.begin(), m_calls.end(), [](const QPointer<PortalCall>& call) { return call; }));
}

void TfrmCompare::askPortal(int column)
{
    const ClientDataSet& stone = *m_stones.at(column);
    const qint64 materialId = stone.text(QStringLiteral("MaterialID")).trimmed().toLongLong();
    const bool connected = Connectivity::isConnected();
    for (int list = 0; list < CompareTable::PortalListCount; ++list) {
        const auto which = CompareTable::PortalList(list);
        if (!connected) {
            countArrived(materialId, which, {PortalCount::State::Offline, 0});
            continue;
        }
        // The lists are the product window's: the same operations, conditions and answer files.
        const ProductTab& tab = ProductTabs::table()[list];
        const QString condition = tab.conditionFor(stone.text(QStringLiteral("MaterialName")));
        const QString countryId = stone.text(QStringLiteral("CountryID")).trimmed();
        const auto ask = tab.ask;
        const QString answerFile = tab.answerFile;
        auto proxy = std::make_shared<SoapProxy>();
        proxy->setTimeoutMs(ServiceTimeoutMs);
        auto found = std::make_shared<int>(0);
        // A failure is logged by the call itself and marks the cell.
        auto work = [proxy, found, ask, answerFile, condition, countryId](const std::atomic_bool* cancel) {
            proxy->setCancelFlag(cancel);
            QByteArray answer;
            proxy->setOnAfterExecute([&answer](const QString&, const QByteArray& response) { answer = response; });
            const auto service = GetCorvantaServiceSoap(false, QString(), proxy);
            ask(*service, condition, countryId);
            ClientDataSet rows;
            ConvertAnswer(answer, answerFile, rows);
            *found = rows.isActive() ? rows.recordCount() : 0;
        };
        auto done = [this, materialId, which, found](const QString& error) {
            countArrived(materialId, which,
                         error.isEmpty() ? PortalCount{PortalCount::State::Known, *found}
                                         : PortalCount{PortalCount::State::Failed, 0});
        };
        m_calls.append(PortalCall::start(this, std::move(work), std::move(done)));
    }
}

void TfrmCompare::countArrived(qint64 materialId, CompareTable::PortalList list, PortalCount count)
{
    for (int column = 0; column < m_table->columnCount(); ++column) {
        if (m_table->column(column).materialId != materialId)
            continue;
        m_table->setCount(column, list, count);
        // Before the table is filled (no connection: the counts are known at once) fillTable shows it.
        if (grdCompare->columnCount() == m_table->columnCount())
            fillRow(CompareTable::rowOf(list));
    }
}

void TfrmCompare::cancelCalls()
{
    for (const QPointer<PortalCall>& call : std::as_const(m_calls)) {
        if (call)
            call->cancel();
    }
    m_calls.clear();
}

void TfrmCompare::closeEvent(QCloseEvent* event)
{
    // Answers still on their way give up; none of them touches this window.
    cancelCalls();
    for (const QMetaObject::Connection& arrival : std::as_const(m_flagArrivals))
        disconnect(arrival);
    m_flagArrivals.clear();
    event->accept();
}

// ---------------------------------------------------------------- buttons

void TfrmCompare::btnSaveAllClick()
{
    int added = 0;
    try {
        for (const auto& stone : m_stones) {
            const Favourites::Result result = Favourites::addIfMissing(
                QStringLiteral("MyStone"), QStringLiteral("MaterialID"), stone->text(QStringLiteral("MaterialID")),
                *stone, Favourites::Source::Record, this);
            if (result == Favourites::Result::NotCopied)
                return; // the record copy has told the user why
            if (result == Favourites::Result::Added)
                ++added;
        }
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
        return;
    }
    MessageBox::information(this, translate(added > 0 ? QStringLiteral("SavedAll") : QStringLiteral("AllThere")));
}

void TfrmCompare::btnCopyClick()
{
    QGuiApplication::clipboard()->setText(m_table->toTabSeparated());
}

// ---------------------------------------------------------------- substitutes

void TfrmCompare::btnSubstituteClick()
{
    lstSubstitutes->clear();
    m_substitutes.clear();
    if (m_table->columnCount() == 0)
        return;
    const qint64 first = m_table->column(0).materialId;
    // The ranking reads the search index; a catalogue whose index is not built yet starts it.
    StoneNameIndex::instance().prepare();
    const QVector<qint64> ranked = SimilarStones::substitutes(first, SubstituteCount, chkSameStandard->isChecked());
    try {
        for (qint64 id : ranked) {
            const auto stone = CompareStones::read(id);
            if (!stone)
                continue;
            const CompareColumn shown = CompareStones::columnOf(*stone, chinese());
            const QString name = chinese() && !shown.chineseName.isEmpty() ? shown.chineseName : shown.englishName;
            auto* item = new QListWidgetItem(
                QStringLiteral("%1 \u2014 %2, %3").arg(name, shown.country, shown.category), lstSubstitutes);
            item->setData(Qt::UserRole, id);
            if (QFileInfo::exists(shown.flagFile))
                item->setIcon(QIcon(QPixmap(shown.flagFile)));
            m_substitutes.append(id);
        }
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (m_substitutes.isEmpty()) {
        MessageBox::information(this, translate(QStringLiteral("NoSubstitute")));
    } else {
        lstSubstitutes->setCurrentRow(0);
        grpSubstitutes->show();
    }
}

qint64 TfrmCompare::chosenSubstitute()
{
    const QListWidgetItem* item = lstSubstitutes->currentItem();
    if (!item) {
        MessageBox::information(this, translate(QStringLiteral("SubstituteNotChosen")));
        return 0;
    }
    return item->data(Qt::UserRole).toLongLong();
}

void TfrmCompare::btnOpenSubstituteClick()
{
    const qint64 id = chosenSubstitute();
    if (id == 0)
        return;
    try {
        const auto stone = CompareStones::read(id);
        if (!stone)
            return;
        // As the catalogue opens one: modal, freed when closed; it keeps its own copy of the record.
        auto* product = new TproductForm(this);
        try {
            product->init(stone.get(), true);
        } catch (const Exception&) {
            product->deleteLater();
            throw;
        }
        product->setWindowModality(Qt::ApplicationModal);
        product->show();
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
}

void TfrmCompare::btnAddSubstituteClick()
{
    const qint64 id = chosenSubstitute();
    if (id == 0)
        return;
    try {
        addColumn(CompareStones::read(id));
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
}
