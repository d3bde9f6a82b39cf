#include "catalogue/TproductForm.h"

#include "catalogue/CatalogueLog.h"
#include "ui/CardView.h"
#include "ui/SetViewPage.h"
#include "catalogue/TInfo_Pic.h"
#include "ui/Favourites.h"
#include "imbrel/Imbrel.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/Connectivity.h"
#include "platform/DiagnosticLog.h"
#include "platform/PortalConfig.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"
#include "services/CorvantaServiceSoap.h"
#include "services/PortalCall.h"
#include "services/RGetImage.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"
#include "ui/CommonMethod.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"
#include "ui/WebLoginLink.h"
#include "ui/WindowLinks.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {
constexpr int CardsPerPage = 4;
constexpr int ServiceTimeoutMs = 15000; // per call: a dead portal turns into "WebServiceError" in reasonable time

QPixmap contactButtonPicture()
{
    const QString file = ProgramFolder::file(LanguageFlag == 1 ? QStringLiteral("icon/ContectUsChs.bmp")
                                                               : QStringLiteral("icon/ContectUs.bmp"));
    QPixmap picture(file);
    if (!picture.isNull())
        return picture;
    // Drawn when the delivered picture is missing: an envelope and the caption.
    QPixmap drawn(86, 20);
    drawn.fill(QColor(0xf4, 0xf4, 0xf4));
    QPainter p(&drawn);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(0x2f, 0x4f, 0x6f));
    p.drawRect(3, 5, 14, 10);
    p.drawPolyline(QPolygon{{3, 5}, {10, 11}, {17, 5}});
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    p.drawText(QRect(21, 0, 65, 20), Qt::AlignVCenter | Qt::AlignLeft,
               LanguageFlag == 1 ? QStringLiteral("联系供应商") : QStringLiteral("Contact"));
    return drawn;
}
} // namespace

TproductForm::TproductForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      lmProductInfoManager(QStringLiteral("Mui\\1033\\EnProductInfo"), QStringLiteral("Mui\\2052\\ProductInfo"))
{
    setObjectName(QStringLiteral("productForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    lmProductInfoManager.setCurrentLanguageIndex(LanguageFlag);
    buildWindow();
    lmProductInfoManager.translateComponents(this);
    // The tab captions are run-time texts of the language file.
    const char* const tabKeys[] = {"TabSuppliers", "TabPrices", "TabBuyers"};
    for (int i = 0; i < cxPageControl1->count() && i < 3; ++i) {
        const QString caption = translate(QString::fromLatin1(tabKeys[i]));
        if (!caption.isEmpty())
            cxPageControl1->setTabText(i, caption);
    }
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);
    connect(Timer1, &QTimer::timeout, this, &TproductForm::Timer1Timer);
}

TproductForm::~TproductForm() = default;

// ---------------------------------------------------------------- building the window

QWidget* TproductForm::buildTab(CardView*& view, const QString& viewName, QPushButton*& prior,
                                const QString& priorName, QPushButton*& next, const QString& nextName,
                                const QList<QPushButton*>& extra)
{
    auto* page = new QWidget(cxPageControl1);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    view = new CardView(page);
    view->setObjectName(viewName);
    view->setCardWidth(200);
    view->setEmptyText(translate(QStringLiteral("loading")));
    column->addWidget(view, 1);
    auto* bar = new QHBoxLayout;
    prior = new QPushButton(QStringLiteral("<"), page);
    prior->setObjectName(priorName);
    prior->setProperty("Tag", 1);
    prior->setFixedWidth(36);
    next = new QPushButton(QStringLiteral(">"), page);
    next->setObjectName(nextName);
    next->setProperty("Tag", 2);
    next->setFixedWidth(36);
    bar->addWidget(prior);
    bar->addWidget(next);
    bar->addStretch(1);
    for (QPushButton* button : extra) {
        button->setParent(page);
        bar->addWidget(button);
    }
    column->addLayout(bar);
    CardView* bound = view;
    connect(view, &CardView::doubleClickedOutsideCards, this, [this, bound] { retryEmptyList(bound); });
    connect(view, &CardView::cellDoubleClicked, this,
            [this, bound](int record, int rowIndex) { pictureDoubleClicked(bound, record, rowIndex); });
    view->setHintProvider([this](int, CardRow* row) {
        return row && row->kind == CardRow::Kind::Picture && row->lineCount > 1
                   ? translate(QStringLiteral("Doubleclicktobrowsedetails"))
                   : QString();
    });
    return page;
}

void TproductForm::buildWindow()
{
    resize(900, 680);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 6, 6, 0);

    // Upper half: picture with its tools, stone info, test values.
    auto* upper = new QHBoxLayout;
    auto* pictureColumn = new QVBoxLayout;
    img1 = new QLabel(this);
    img1->setObjectName(QStringLiteral("img1"));
    img1->setFixedSize(240, 180);
    img1->setAlignment(Qt::AlignCenter);
    img1->setFrameShape(QFrame::StyledPanel);
    img1->setScaledContents(false);
    img1->setCursor(Qt::PointingHandCursor);
    img1->installEventFilter(this);
    pictureColumn->addWidget(img1);
    auto* toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [&](const QString& name, const QString& text, void (TproductForm::*handler)()) {
        auto* button = new QToolButton(toolBar);
        button->setObjectName(name);
        button->setText(text);
        toolBar->addWidget(button);
        connect(button, &QToolButton::clicked, this, handler);
        return button;
    };
    ToolButton1 = tool(QStringLiteral("ToolButton1"), QStringLiteral("Zoom In"), &TproductForm::ToolButton1Click);
    ToolButton3 = tool(QStringLiteral("ToolButton3"), QStringLiteral("Print"), &TproductForm::ToolButton3Click);
    ToolButton5 = tool(QStringLiteral("ToolButton5"), QStringLiteral("Save"), &TproductForm::ToolButton5Click);
    ToolButton7 = tool(QStringLiteral("ToolButton7"), QStringLiteral("Email"), &TproductForm::ToolButton7Click);
    pictureColumn->addWidget(toolBar);
    pictureColumn->addStretch(1);
    upper->addLayout(pictureColumn);

    auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    auto line = [&](const QString& name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    auto memo = [&](const QString& name, int height) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(name);
        m->setReadOnly(true);
        m->setMaximumHeight(height);
        return m;
    };
    auto* info = new QFormLayout;
    info->addRow(label(QStringLiteral("lbStoneInfo"), QStringLiteral("   Stone Info")));
    EdName = memo(QStringLiteral("EdName"), 40);
    EdCatalog = line(QStringLiteral("EdCatalog"));
    EdColor = line(QStringLiteral("EdColor"));
    EdCountry = line(QStringLiteral("EdCountry"));
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(16, 16);
    Image1->setScaledContents(true);
    auto* countryRow = new QHBoxLayout;
    countryRow->addWidget(Image1);
    countryRow->addWidget(EdCountry, 1);
    EdSynon = memo(QStringLiteral("EdSynon"), 44);
    EDRecom = memo(QStringLiteral("EDRecom"), 44);
    EdDes = memo(QStringLiteral("EdDes"), 70);
    lbSynonyms = label(QStringLiteral("lbSynonyms"), QStringLiteral("Synonyms:"));
    lbRecommendedUsage = label(QStringLiteral("lbRecommendedUsage"), QStringLiteral("Recommended Usage:"));
    lbDescription = label(QStringLiteral("lbDescription"), QStringLiteral("Description:"));
    info->addRow(label(QStringLiteral("lbName"), QStringLiteral("Name:")), EdName);
    info->addRow(label(QStringLiteral("lbCatalog"), QStringLiteral("Catalog:")), EdCatalog);
    info->addRow(label(QStringLiteral("lbColor"), QStringLiteral("Color:")), EdColor);
    info->addRow(label(QStringLiteral("lbCountry"), QStringLiteral("Country:")), countryRow);
    info->addRow(lbSynonyms, EdSynon);
    info->addRow(lbRecommendedUsage, EDRecom);
    info->addRow(lbDescription, EdDes);
    upper->addLayout(info, 2);

    auto* testing = new QFormLayout;
    testing->addRow(label(QStringLiteral("lbTesting"), QStringLiteral("   Testing")));
    EdCompress = line(QStringLiteral("EdCompress"));
    EdWater = line(QStringLiteral("EdWater"));
    EdBulk = line(QStringLiteral("EdBulk"));
    EdFlex = line(QStringLiteral("EdFlex"));
    testing->addRow(label(QStringLiteral("lbCompress"), QStringLiteral("Compressive Str:")), EdCompress);
    testing->addRow(label(QStringLiteral("lbWater"), QStringLiteral("Water Abs:")), EdWater);
    testing->addRow(label(QStringLiteral("lbBulk"), QStringLiteral("Density:")), EdBulk);
    testing->addRow(label(QStringLiteral("lbFlex"), QStringLiteral("Flexural Str:")), EdFlex);
    btn3 = new QPushButton(QStringLiteral("I Want to Buy"), this);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->setProperty("Tag", 0);
    BtnSaveStone = new QPushButton(QStringLiteral("Save the Stone"), this);
    BtnSaveStone->setObjectName(QStringLiteral("BtnSaveStone"));
    testing->addRow(btn3);
    testing->addRow(BtnSaveStone);
    upper->addLayout(testing, 1);
    column->addLayout(upper);

    // Lower half: the three tabs.
    cxPageControl1 = new QTabWidget(this);
    cxPageControl1->setObjectName(QStringLiteral("cxPageControl1"));
    auto button = [&](const QString& name, const QString& text, int tag) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        if (tag >= 0)
            b->setProperty("Tag", tag);
        return b;
    };
    sBitBtn9 = button(QStringLiteral("sBitBtn9"), QStringLiteral("Become a Supplier"), 1);
    sbSavesup = button(QStringLiteral("sbSavesup"), QStringLiteral("Save Suppliers"), -1);
    btn5 = button(QStringLiteral("btn5"), QStringLiteral("Find Suppliers"), 3);
    sBitBtn8 = button(QStringLiteral("sBitBtn8"), QStringLiteral("Send Prices"), 4);
    sBitBtn10 = button(QStringLiteral("sBitBtn10"), QStringLiteral("I Want to Buy"), 0);
    btn1 = button(QStringLiteral("btn1"), QStringLiteral("Find Buyers"), 2);
    cxPageControl1->addTab(buildTab(CardView_Supplier, QStringLiteral("CardView_Supplier"), sBitBtn1,
                                    QStringLiteral("sBitBtn1"), sBitBtn2, QStringLiteral("sBitBtn2"),
                                    {sBitBtn9, sbSavesup, btn5}),
                           QStringLiteral("Suppliers"));
    cxPageControl1->addTab(buildTab(CardView_Price, QStringLiteral("CardView_Price"), sBitBtn3,
                                    QStringLiteral("sBitBtn3"), sBitBtn4, QStringLiteral("sBitBtn4"), {sBitBtn8}),
                           QStringLiteral("Prices"));
    cxPageControl1->addTab(buildTab(CardView_Buyer, QStringLiteral("CardView_Buyer"), sBitBtn5,
                                    QStringLiteral("sBitBtn5"), sBitBtn6, QStringLiteral("sBitBtn6"),
                                    {sBitBtn10, btn1}),
                           QStringLiteral("Buyers"));
    column->addWidget(cxPageControl1, 1);
    CardView_Supplier->setFocusedCellColor(QColor(215, 240, 205));

    auto* status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar1"));
    status->setSizeGripEnabled(false);
    RzProgressStatus1 = new QProgressBar(status);
    RzProgressStatus1->setObjectName(QStringLiteral("RzProgressStatus1"));
    status->addWidget(RzProgressStatus1, 1);
    column->addWidget(status);

    for (QPushButton* portal : {btn3, sBitBtn9, btn5, sBitBtn8, sBitBtn10, btn1})
        connect(portal, &QPushButton::clicked, this, [this, portal] { btnClick(portal); });
    connect(BtnSaveStone, &QPushButton::clicked, this, &TproductForm::BtnSaveStoneClick);
    connect(sbSavesup, &QPushButton::clicked, this, &TproductForm::sbSavesupClick);
    connect(cxPageControl1, &QTabWidget::currentChanged, this, &TproductForm::cxPageControl1Change);
    connect(CardView_Supplier, &CardView::buttonClicked, this,
            [this](int record, CardRow*) { supplierContactClicked(record); });
}

// ---------------------------------------------------------------- the stone

QString TproductForm::stoneText(const QString& field) const
{
    if (!m_stone || !m_stone->isActive() || m_stone->isEmpty() || !m_stone->hasField(field))
        return {};
    return m_stone->text(field);
}

QString TproductForm::titleText() const
{
    if (LanguageFlag == 1)
        return stoneText(QStringLiteral("MaterialName_CN")) + stoneText(QStringLiteral("MaterialName"));
    return stoneText(QStringLiteral("MaterialName"));
}

QString TproductForm::pictureFile() const
{
    return PicturePath + PictureName;
}

void TproductForm::init(ClientDataSet* Cds, bool Online)
{
    // The window keeps its own copy of the stone: the caller's dataset moves on
    // (a new search, another focused card) while this window still shows this stone.
    m_stone = new ClientDataSet(this);
    if (Cds && Cds->isActive() && !Cds->isEmpty()) {
        Cds->checkBrowseMode();
        DataPacket one;
        one.fields = Cds->fieldDefs();
        DataRecord record;
        for (int i = 0; i < Cds->fieldCount(); ++i)
            record.values.append(Cds->value(i));
        one.records.append(record);
        m_stone->setData(one);
        if (m_stone->hasField(QStringLiteral("intro")))
            CommonMethod::HtmlFieldToText(*m_stone, QStringLiteral("intro"), true);
        m_stone->checkBrowseMode();
    }
    setWindowTitle(titleText());
    PicturePath = DataLocation::cacheFolder(QStringLiteral("picture/"));
    PictureName = CommonMethod::ExtractUrlFileName(stoneText(QStringLiteral("Pic")));
    fillInfoPanels();
    m_online = Online;
    Timer1->start();
    // The first supplier load starts now, not on the first tick two seconds later.
    Timer1Timer();
}

void TproductForm::fillInfoPanels()
{
    if (!m_stone || !m_stone->isActive() || m_stone->isEmpty())
        return;
    auto value = [&](const char* field) { return stoneText(QString::fromLatin1(field)).trimmed(); };
    auto orNA = [](const QString& text) { return text.isEmpty() ? QStringLiteral("N/A") : text; };
    if (LanguageFlag == 1) {
        EdName->setPlainText(value("MaterialName_CN") + value("MaterialName"));
        EdCountry->setText(value("CountryName"));
        EdCatalog->setText(value("CatalogName"));
        EdColor->setText(value("ColorName"));
    } else {
        EdName->setPlainText(value("MaterialName"));
        EdCountry->setText(value("CountryName_en"));
        EdCatalog->setText(value("CatalogName_en"));
        EdColor->setText(value("ColorName_en"));
    }
    EdSynon->setPlainText(value("Synonyms"));
    EDRecom->setPlainText(value("RecommendedUsage"));
    EdDes->setPlainText(value("intro"));
    EdBulk->setText(orNA(value("Density")));
    EdWater->setText(orNA(value("WaterBbsorption")));
    EdCompress->setText(orNA(value("CompressiveStrength_kg")));
    EdFlex->setText(orNA(value("FlexuralStrength_kg")));
    const QPixmap flag(DataLocation::cacheFolder(QStringLiteral("country/")) + value("countryid") + QStringLiteral(".jpg"));
    Image1->setPixmap(flag);
    const std::pair<QLabel*, QPlainTextEdit*> memos[] = {
        {lbSynonyms, EdSynon}, {lbRecommendedUsage, EDRecom}, {lbDescription, EdDes}};
    for (const auto& [caption, box] : memos) {
        const bool empty = box->toPlainText().isEmpty();
        caption->setHidden(empty);
        box->setHidden(empty);
    }
    ls_MaterialID = value("MaterialID");
}

void TproductForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RzProgressStatus1->hide();
    const QString file = pictureFile();
    if (!PictureName.isEmpty() && QFileInfo::exists(file)) {
        LoadPictureFile(img1, file);
    } else if (!PictureName.isEmpty() && Connectivity::isConnected()) {
        CommonMethod::StartPictureLoad(img1, stoneText(QStringLiteral("Pic")), PicturePath, PictureName);
    }
    lmProductInfoManager.setCurrentLanguageIndex(LanguageFlag);
    if (LanguageFlag == 1) {
        const std::pair<const char*, QPushButton*> glyphs[] = {
            {"ProductBeSuppliers.png", sBitBtn9}, {"ProductIWantToBuy.png", btn3},
            {"ProductFindSuppliers.png", btn5},   {"ProductFindBuyers.png", btn1},
            {"savethestone.png", BtnSaveStone},   {"SaveSupplier.png", sbSavesup},
            {"send.png", sBitBtn8},               {"i-want-to-buy-stone.png", sBitBtn10}};
        for (const auto& [name, button] : glyphs) {
            const QPixmap picture(ProgramFolder::file(QStringLiteral("Mui/2052/") + QString::fromLatin1(name)));
            if (!picture.isNull()) {
                button->setIcon(QIcon(picture));
                button->setIconSize(picture.size());
            }
        }
    }
    for (QPlainTextEdit* memo : {EdSynon, EDRecom, EdDes})
        memo->setVerticalScrollBarPolicy(memo->document()->lineCount() > 1 ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
    if (!LoginPerson)
        LoginPerson = std::make_unique<TPerson>();
}

bool TproductForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == img1 && event->type() == QEvent::Enter)
        img1->setCursor(Qt::PointingHandCursor);
    else if (watched == img1 && event->type() == QEvent::Leave)
        img1->unsetCursor();
    return QWidget::eventFilter(watched, event);
}

void TproductForm::closeEvent(QCloseEvent* event)
{
    // A picture load for one of this window's pages must not deliver into it any more.
    CheckThreadFreed();
    Timer1->stop();
    // Calls in flight give up; their completions never reach this window.
    for (QPointer<PortalCall>& call : m_calls) {
        if (call)
            call->cancel();
    }
    productSupplierView = productPriceView = productBuyerView = nullptr;
    event->accept();
}

// ---------------------------------------------------------------- service calls

int TproductForm::tabOf(const QString& operation)
{
    if (operation == QLatin1String("GetProductList"))
        return 0;
    if (operation == QLatin1String("GetPriceList"))
        return 1;
    return 2;
}

bool TproductForm::isLoading(int tab) const
{
    return tab >= 0 && tab < 3 && m_busy[tab];
}

// Calls the operation on a worker thread, up to attempts times, and hands the
// answer to htpr1AfterExecute on the main thread; finished(true) when a call
// succeeded. The window stays usable meanwhile; closing it cancels the call.
void TproductForm::callService(const QString& operation, int attempts, std::function<void(bool)> finished)
{
    const int tab = tabOf(operation);
    m_busy[tab] = true;
    const QString condition = Condition;
    const QString countryId = stoneText(QStringLiteral("CountryID")).trimmed();
    // Each call has its own proxy: a proxy serves one thread at a time.
    auto proxy = std::make_shared<SoapProxy>();
    proxy->setTimeoutMs(ServiceTimeoutMs);
    auto answer = std::make_shared<QByteArray>();
    auto work = [proxy, answer, operation, condition, countryId, attempts](const std::atomic_bool* cancel) {
        proxy->setCancelFlag(cancel);
        proxy->setOnAfterExecute([answer](const QString&, const QByteArray& response) { *answer = response; });
        for (int attempt = 1;; ++attempt) {
            try {
                const auto service = GetCorvantaServiceSoap(false, QString(), proxy);
                if (operation == QLatin1String("GetProductList"))
                    service->GetProductList(20, condition, countryId);
                else if (operation == QLatin1String("GetPriceList"))
                    service->GetPriceList(20, condition);
                else
                    service->GetBuyLeadList(20, condition);
                return;
            } catch (const Exception& e) {
                DiagnosticLog::error(lcCatalogue(), DiagnosticLog::where(u"TproductForm", operation), e);
                if (attempt >= attempts || cancel->load())
                    throw;
            }
        }
    };
    auto done = [this, tab, operation, answer, finished = std::move(finished)](const QString& error) {
        m_busy[tab] = false;
        if (error.isEmpty())
            htpr1AfterExecute(operation, *answer);
        finished(error.isEmpty());
    };
    m_calls[tab] = PortalCall::start(this, std::move(work), std::move(done));
}

void TproductForm::loadSuppliers()
{
    if (!Connectivity::isConnected()) {
        CardView_Supplier->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
        return;
    }
    if (m_busy[0])
        return; // the call under way answers for this load too
    CardView_Supplier->setEmptyText(translate(QStringLiteral("loading")));
    Condition = stoneText(QStringLiteral("MaterialName")).trimmed();
    callService(QStringLiteral("GetProductList"), 3, [this](bool ok) {
        if (!ok) {
            Timer1->stop();
            m_online = false;
            CardView_Supplier->setEmptyText(translate(QStringLiteral("WebServiceError")));
            return;
        }
        CardView_Supplier->setEmptyText(translate(QStringLiteral("NoSupplier")));
    });
}

void TproductForm::loadPrices()
{
    Condition = stoneText(QStringLiteral("MaterialName"));
    if (!Connectivity::isConnected()) {
        // Nothing is sent; the list says why instead of loading for good.
        CardView_Price->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
        return;
    }
    if (m_busy[1])
        return;
    CardView_Price->setEmptyText(translate(QStringLiteral("loading")));
    callService(QStringLiteral("GetPriceList"), 3, [this](bool ok) {
        if (!ok) {
            m_online = false;
            CardView_Price->setEmptyText(translate(QStringLiteral("WebServiceError")));
            return;
        }
        CardView_Price->setEmptyText(translate(QStringLiteral("NoPrice")));
    });
}

void TproductForm::loadBuyers()
{
    Condition = stoneText(QStringLiteral("MaterialName"));
    if (!Connectivity::isConnected()) {
        CardView_Buyer->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
        return;
    }
    if (m_busy[2])
        return;
    CardView_Buyer->setEmptyText(translate(QStringLiteral("loading")));
    callService(QStringLiteral("GetBuyLeadList"), 3, [this](bool ok) {
        if (!ok) {
            m_online = false;
            CardView_Buyer->setEmptyText(translate(QStringLiteral("WebServiceError")));
            return;
        }
        CardView_Buyer->setEmptyText(translate(QStringLiteral("NoBuyer")));
    });
}

void TproductForm::htpr1AfterExecute(const QString& methodName, const QByteArray& response)
{
    ClientDataSet XMLCds;
    try {
        QString file;
        SetViewPage** pager = nullptr;
        CardView* view = nullptr;
        if (methodName == QLatin1String("GetProductList")) {
            file = QStringLiteral("Supplier");
            pager = &productSupplierView;
            view = CardView_Supplier;
        } else if (methodName == QLatin1String("GetPriceList")) {
            file = QStringLiteral("Price");
            pager = &productPriceView;
            view = CardView_Price;
        } else if (methodName == QLatin1String("GetBuyLeadList")) {
            file = QStringLiteral("Buyer");
            pager = &productBuyerView;
            view = CardView_Buyer;
        } else {
            return;
        }
        ConvertAnswer(response, file, XMLCds);
        // A later answer never replaces the list shown.
        if (*pager) {
            (*pager)->Refresh();
            return;
        }
        *pager = new SetViewPage(this);
        if (!XMLCds.isActive())
            return;
        CommonMethod::SetCountryFlagPaths(&XMLCds, QStringLiteral("Country"));
        XMLCds.first();
        if (view == CardView_Supplier) {
            (*pager)->init(view, &XMLCds, CardsPerPage,
                           QStringLiteral("productname,name,Country,CountryName,productUrl,Selected"),
                           QStringLiteral("Picture,Country"), nullptr, RzProgressStatus1, QString(), m_online, 0,
                           QString(), sBitBtn1, sBitBtn2);
            arrangeSupplierCards();
        } else if (view == CardView_Price) {
            (*pager)->init(view, &XMLCds, CardsPerPage,
                           QStringLiteral("Title,UpdateTime1,CountryName,Name,PricelistUrl"),
                           QStringLiteral("PictureUrl,Country"), nullptr, RzProgressStatus1,
                           QStringLiteral("PricelistUrl"), m_online, 0, QStringLiteral("UpdateTime1"), sBitBtn3,
                           sBitBtn4);
            arrangePriceCards();
        } else {
            (*pager)->init(view, &XMLCds, CardsPerPage, QStringLiteral("theme,CountryName,UpdateTime,OfferUrl"),
                           QStringLiteral("PictureUrl,Country"), nullptr, RzProgressStatus1, QString(), m_online, 0,
                           QStringLiteral("updatetime"), sBitBtn5, sBitBtn6);
            arrangeBuyerCards();
        }
    } catch (const Exception& e) {
        // The tab keeps its empty text.
        DiagnosticLog::error(lcCatalogue(), DiagnosticLog::where(u"TproductForm", u"htpr1AfterExecute", methodName), e);
    }
}

// ---------------------------------------------------------------- card layouts

void TproductForm::arrangeSupplierCards()
{
    CardView* v = CardView_Supplier;
    if (v->recordCount() == 0 || v->rowByField(QStringLiteral("Picture_Pic")) == nullptr)
        return;
    auto row = [&](const char* field) { return v->rowByField(QString::fromLatin1(field)); };
    row("productUrl")->visible = false;
    row("Country")->visible = false;
    CardRow* picture = row("Picture_Pic");
    picture->lineCount = 5;
    v->moveRow(picture, 0);
    v->moveRow(row("productname"), 1);
    v->moveRow(row("name"), 2);
    v->moveRow(row("CountryName"), 3);
    v->moveRow(row("Country_Pic"), 3);
    v->moveRow(row("Selected"), 3);
    row("Selected")->editable = true;
    row("Country_Pic")->width = 30;
    row("Selected")->width = 30;
    // One column: the picture across the card, the product on up to two lines, then the company.
    row("productname")->lineCount = 2;
    row("name")->textColor = QColor(Qt::red);
    row("CountryName")->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    CardRow* contact = v->createRow(QString(), CardRow::Kind::Button);
    contact->setObjectName(QStringLiteral("CardView_Supplier_Contact"));
    contact->captionVisible = false;
    contact->buttonPicture = contactButtonPicture();
    v->rowsChanged();
}

void TproductForm::arrangePriceCards()
{
    CardView* v = CardView_Price;
    if (v->recordCount() == 0 || v->rowCount() < 7)
        return;
    CardRow* picture = v->row(5); // PictureUrl_Pic
    CardRow* flag = v->row(6);    // Country_Pic
    v->moveRow(picture, 0);
    picture->lineCount = 6;
    CardRow* title = v->rowByField(QStringLiteral("Title"));
    title->beginsLayer = true;
    title->width = 150;
    v->moveRow(flag, 3);
    v->rowByField(QStringLiteral("UpdateTime1"))->beginsLayer = false;
    CardRow* name = v->rowByField(QStringLiteral("Name"));
    name->textColor = QColor(Qt::red);
    v->moveRow(name, 3);
    v->row(4)->beginsLayer = true; // the flag
    v->rowByField(QStringLiteral("PricelistUrl"))->visible = false;
    v->rowByField(QStringLiteral("CountryName"))->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    v->rowsChanged();
}

void TproductForm::arrangeBuyerCards()
{
    CardView* v = CardView_Buyer;
    if (v->recordCount() == 0 || v->rowByField(QStringLiteral("PictureUrl_Pic")) == nullptr)
        return;
    auto row = [&](const char* field) { return v->rowByField(QString::fromLatin1(field)); };
    v->moveRow(row("PictureUrl_Pic"), 0);
    v->moveRow(row("theme"), 1);
    v->moveRow(row("UpdateTime"), 2);
    v->moveRow(row("Country_Pic"), 3);
    v->moveRow(row("CountryName"), 4);
    row("OfferUrl")->visible = false;
    row("PictureUrl_Pic")->lineCount = 6;
    row("theme")->beginsLayer = true;
    row("UpdateTime")->visible = false;
    row("Country_Pic")->beginsLayer = true;
    row("CountryName")->alignment = Qt::AlignLeft | Qt::AlignVCenter;
    v->rowsChanged();
}

// ---------------------------------------------------------------- timer, tabs, retries

void TproductForm::Timer1Timer()
{
    // A tick while the load is under way leaves it be: the retries are the call's own.
    if (cxPageControl1->currentIndex() == 0 && !m_busy[0] &&
        CardView_Supplier->emptyText() == translate(QStringLiteral("loading")))
        loadSuppliers();
}

void TproductForm::cxPageControl1Change(int index)
{
    if (index == 0) {
        if (!productSupplierView)
            loadSuppliers();
    } else if (index == 1 && !productPriceView) {
        if (Connectivity::isConnected())
            loadPrices();
        else
            CardView_Price->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
    } else if (index == 2 && !productBuyerView) {
        if (Connectivity::isConnected())
            loadBuyers();
        else
            CardView_Buyer->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
    }
}

void TproductForm::retryEmptyList(CardView* view)
{
    if (view->dataSet())
        return; // only an empty list is retried
    if (view == CardView_Supplier) {
        if (view->emptyText() == translate(QStringLiteral("NoSupplier")))
            return;
        if (m_busy[0])
            return;
        view->setEmptyText(translate(QStringLiteral("loading")));
        view->repaint();
        Condition = stoneText(QStringLiteral("MaterialName")).trimmed();
        callService(QStringLiteral("GetProductList"), 2, [this, view](bool ok) {
            if (ok) {
                view->setEmptyText(translate(QStringLiteral("NoSupplier")));
            } else {
                m_online = false;
                view->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
            }
        });
    } else if (view == CardView_Price) {
        if (view->emptyText() == translate(QStringLiteral("NoPrice")))
            return;
        view->setEmptyText(translate(QStringLiteral("loading")));
        view->repaint();
        loadPrices();
    } else if (view == CardView_Buyer) {
        if (view->emptyText() == translate(QStringLiteral("NoBuyer")))
            return;
        view->setEmptyText(translate(QStringLiteral("loading")));
        view->repaint();
        loadBuyers();
    }
}

// ---------------------------------------------------------------- links

void TproductForm::pictureDoubleClicked(CardView* view, int record, int rowIndex)
{
    if (rowIndex != 0 || !view->dataSet())
        return;
    QString field;
    if (view == CardView_Supplier)
        field = QStringLiteral("productUrl");
    else if (view == CardView_Price)
        field = QStringLiteral("PricelistUrl");
    else
        field = QStringLiteral("OfferUrl");
    ClientDataSet* page = view->dataSet();
    const QString target = page->textAt(record, page->fieldIndex(field));
    CommonMethod::OpenUrl(this, WebLoginLink::build(target));
}

void TproductForm::supplierContactClicked(int record)
{
    // The card whose button was pressed, also before the page's pictures are in.
    if (!productSupplierView || !productSupplierView->selectCard(record))
        return;
    const QString productId = productSupplierView->Cds()->text(QStringLiteral("Productid"));
    CommonMethod::OpenUrl(this, PortalConfig::baseUrl() + QStringLiteral("Main.aspx?pid=ContactInfo&productid=") +
                                    QString::fromLatin1(QUrl::toPercentEncoding(productId)));
}

void TproductForm::btnClick(QPushButton* button)
{
    QString materialId = stoneText(QStringLiteral("MaterialID"));
    materialId.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    const QString id = QString::fromLatin1(QUrl::toPercentEncoding(materialId));
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(stoneText(QStringLiteral("MaterialName"))));
    QString page;
    switch (SetViewPage::tagOf(button)) {
    case 0:
        page = QStringLiteral("/main.aspx?pid=Office_RequestSubmit&materialID=") + id;
        break;
    case 1:
        page = QStringLiteral("/Main.aspx?pid=Office_BeSupplier&materialID=") + id;
        break;
    case 2:
        page = QStringLiteral("/main.aspx?pid=OfferSearch&topKeyword=") + name;
        break;
    case 3:
        page = QStringLiteral("/main.aspx?pid=ProductSearch&topKeyword=") + name;
        break;
    case 4:
        page = QStringLiteral("/Main.aspx?pid=Office_SendingPrices&materialID=") + id;
        break;
    default:
        return;
    }
    CommonMethod::OpenUrl(this, WebLoginLink::build(page));
}

// ---------------------------------------------------------------- favourites

void TproductForm::BtnSaveStoneClick()
{
    if (!m_stone || !m_stone->isActive() || m_stone->isEmpty())
        return;
    try {
        const Favourites::Result result =
            Favourites::addIfMissing(QStringLiteral("MyStone"), QStringLiteral("MaterialID"),
                                     stoneText(QStringLiteral("MaterialID")), *m_stone, Favourites::Source::Record, this);
        if (result == Favourites::Result::AlreadyThere)
            MessageBox::information(this, translate(QStringLiteral("Thestonehasbeenstored")));
        else if (result == Favourites::Result::Added)
            MessageBox::information(this, translate(QStringLiteral("Addstonesuccessfully")));
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
}

void TproductForm::sbSavesupClick()
{
    const Favourites::TickedCards suppliers{QStringLiteral("MySupplier"), QStringLiteral("CompanyID"),
                                            QStringLiteral("companyid"), QStringLiteral("pleaseselectthesupplier"),
                                            QStringLiteral("Addsuppliersuccessfully")};
    const bool listed = productSupplierView && productSupplierView->Cds() && !productSupplierView->Cds()->isEmpty();
    Favourites::addTickedCards(this, listed ? CardView_Supplier->dataSet() : nullptr, suppliers,
                               [this](const QString& key) { return translate(key); });
}

// ---------------------------------------------------------------- picture tools

void TproductForm::ToolButton1Click()
{
    auto* window = new TInfo_Pic(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    try {
        window->Init(pictureFile(), titleText());
    } catch (const Exception& e) {
        delete window;
        MessageBox::error(this, e.message());
        return;
    }
    window->exec();
}

void TproductForm::ToolButton3Click()
{
    auto* window = new TInfo_Pic(this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    try {
        window->Init2(pictureFile(), m_stone);
    } catch (const Exception& e) {
        delete window;
        MessageBox::error(this, e.message());
        return;
    }
    window->exec();
}

void TproductForm::ToolButton5Click()
{
    const QString file = FileDialogs::savePictureFileName(this, windowTitle());
    if (file.isEmpty())
        return;
    if (img1->pixmap().isNull() || !img1->pixmap().save(file))
        MessageBox::error(this, translate(QStringLiteral("PictureNotSaved")).replace(QLatin1String("%s"), file));
}

void TproductForm::ToolButton7Click()
{
    WindowLinks::instance().requestRecommendByEmail(this, ls_MaterialID, img1->pixmap());
}
