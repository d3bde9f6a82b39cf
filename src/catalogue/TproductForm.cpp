#include "catalogue/TproductForm.h"

#include "catalogue/CatalogueLog.h"
#include "catalogue/CompareList.h"
#include "catalogue/StoneDetails.h"
#include "catalogue/TInfo_Pic.h"
#include "choice/SimilarStones.h"
#include "choice/StoneFitness.h"
#include "dovra/StoneNameIndex.h"
#include "imbrel/ImageUtil.h"
#include "imbrel/Imbrel.h"
#include "localdb/LocalDb.h"
#include "platform/ClientDataSet.h"
#include "platform/Connectivity.h"
#include "platform/DataLocation.h"
#include "platform/DiagnosticLog.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "services/CorvantaServiceSoap.h"
#include "services/PortalCall.h"
#include "services/RGetImage.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/CountryFlagFetch.h"
#include "ui/Favourites.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"
#include "ui/WebLoginLink.h"
#include "ui/WindowLinks.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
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
} // namespace

TproductForm::TproductForm(QWidget* owner)
    : QWidget(owner, Qt::Window),
      m_lists{{{ProductTabs::Suppliers, CardView_Supplier, productSupplierView, sBitBtn1, sBitBtn2},
               {ProductTabs::Prices, CardView_Price, productPriceView, sBitBtn3, sBitBtn4},
               {ProductTabs::Buyers, CardView_Buyer, productBuyerView, sBitBtn5, sBitBtn6}}},
      lmProductInfoManager(QStringLiteral("Mui\\1033\\EnProductInfo"), QStringLiteral("Mui\\2052\\ProductInfo"))
{
    setObjectName(QStringLiteral("productForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    lmProductInfoManager.setCurrentLanguageIndex(LanguageFlag);
    buildWindow();
    lmProductInfoManager.translateComponents(this);
    // The tab captions are run-time texts of the language file.
    for (int i = 0; i < ProductTabs::Count; ++i) {
        const QString caption = translate(m_lists[i].tab.captionKey);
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

QWidget* TproductForm::buildTab(ListTab& list, const QList<QPushButton*>& extra)
{
    auto* page = new QWidget(cxPageControl1);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    CardView* view = new CardView(page);
    list.view = view;
    view->setObjectName(list.tab.viewName);
    view->setCardWidth(ProductTabs::CardWidth);
    view->setEmptyText(translate(QStringLiteral("loading")));
    column->addWidget(view, 1);
    auto* bar = new QHBoxLayout;
    list.prior = new QPushButton(QStringLiteral("<"), page);
    list.prior->setObjectName(list.tab.priorName);
    list.prior->setProperty("Tag", 1);
    list.prior->setFixedWidth(36);
    list.next = new QPushButton(QStringLiteral(">"), page);
    list.next->setObjectName(list.tab.nextName);
    list.next->setProperty("Tag", 2);
    list.next->setFixedWidth(36);
    bar->addWidget(list.prior);
    bar->addWidget(list.next);
    bar->addStretch(1);
    for (QPushButton* button : extra) {
        button->setParent(page);
        bar->addWidget(button);
    }
    column->addLayout(bar);
    connect(view, &CardView::doubleClickedOutsideCards, this, [this, view] { retryEmptyList(view); });
    connect(view, &CardView::cellDoubleClicked, this,
            [this, view](int record, int rowIndex) { pictureDoubleClicked(view, record, rowIndex); });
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
    // Each value with its mark: meets, below or unknown against the main class of the stone's kind.
    auto withMark = [&](QLineEdit* value, QLabel*& mark, const QString& name) {
        mark = label(name, QString());
        mark->setFixedWidth(18);
        mark->setAlignment(Qt::AlignCenter);
        auto* row = new QHBoxLayout;
        row->addWidget(value, 1);
        row->addWidget(mark);
        return row;
    };
    testing->addRow(label(QStringLiteral("lbCompress"), QStringLiteral("Compressive Str:")),
                    withMark(EdCompress, lbMarkCompress, QStringLiteral("lbMarkCompress")));
    testing->addRow(label(QStringLiteral("lbWater"), QStringLiteral("Water Abs:")),
                    withMark(EdWater, lbMarkWater, QStringLiteral("lbMarkWater")));
    testing->addRow(label(QStringLiteral("lbBulk"), QStringLiteral("Density:")),
                    withMark(EdBulk, lbMarkBulk, QStringLiteral("lbMarkBulk")));
    testing->addRow(label(QStringLiteral("lbFlex"), QStringLiteral("Flexural Str:")),
                    withMark(EdFlex, lbMarkFlex, QStringLiteral("lbMarkFlex")));
    EdVerdicts = label(QStringLiteral("EdVerdicts"), QString());
    EdVerdicts->setWordWrap(true);
    EdVerdicts->setTextInteractionFlags(Qt::TextSelectableByMouse);
    testing->addRow(EdVerdicts);
    btn3 = new QPushButton(QStringLiteral("I Want to Buy"), this);
    btn3->setObjectName(QStringLiteral("btn3"));
    btn3->setProperty("Tag", 0);
    BtnSaveStone = new QPushButton(QStringLiteral("Save the Stone"), this);
    BtnSaveStone->setObjectName(QStringLiteral("BtnSaveStone"));
    testing->addRow(btn3);
    testing->addRow(BtnSaveStone);
    btnCompare = new QPushButton(QStringLiteral("Compare"), this);
    btnCompare->setObjectName(QStringLiteral("btnCompare"));
    connect(btnCompare, &QPushButton::clicked, this, &TproductForm::btnCompareClick);
    testing->addRow(btnCompare);
    upper->addLayout(testing, 1);
    column->addLayout(upper);

    // Similar stones: small cards of picture and name, hidden while there are none.
    SimilarStrip = new QWidget(this);
    SimilarStrip->setObjectName(QStringLiteral("SimilarStrip"));
    auto* strip = new QHBoxLayout(SimilarStrip);
    strip->setContentsMargins(0, 2, 0, 2);
    lbSimilar = new QLabel(QStringLiteral("Similar stones:"), SimilarStrip);
    lbSimilar->setObjectName(QStringLiteral("lbSimilar"));
    strip->addWidget(lbSimilar);
    for (int i = 0; i < 8; ++i) {
        auto* card = new QToolButton(SimilarStrip);
        card->setObjectName(QStringLiteral("EdSimilar%1").arg(i + 1));
        card->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        card->setIconSize(QSize(64, 48));
        card->setFixedWidth(104);
        card->setAutoRaise(true);
        card->hide();
        connect(card, &QToolButton::clicked, this, [this, i] { similarStoneClicked(i); });
        strip->addWidget(card);
        similarCards.append(card);
    }
    strip->addStretch(1);
    SimilarStrip->hide();
    column->addWidget(SimilarStrip);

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
    // The portal's and the favourites' buttons beside each tab's page buttons.
    const QList<QPushButton*> extras[ProductTabs::Count] = {{sBitBtn9, sbSavesup, btn5}, {sBitBtn8}, {sBitBtn10, btn1}};
    for (int i = 0; i < ProductTabs::Count; ++i)
        cxPageControl1->addTab(buildTab(m_lists[i], extras[i]), m_lists[i].tab.caption);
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
    return m_stone ? StoneDetails::nameOf(*m_stone, LanguageFlag == 1, StoneDetails::Text::AsStored) : QString();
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
    // The panels show the texts trimmed, and "N/A" for a test value the catalogue does not have.
    const StoneDetails stone = StoneDetails::read(*m_stone, LanguageFlag == 1, StoneDetails::Text::Trimmed);
    auto orNA = [](const QString& text) { return text.isEmpty() ? QStringLiteral("N/A") : text; };
    EdName->setPlainText(stone.name);
    EdCountry->setText(stone.country);
    EdCatalog->setText(stone.catalog);
    EdColor->setText(stone.color);
    EdSynon->setPlainText(stone.synonyms);
    EDRecom->setPlainText(stone.recommendedUsage);
    EdDes->setPlainText(stone.description);
    EdBulk->setText(orNA(stone.density));
    EdWater->setText(orNA(stone.waterAbsorption));
    EdCompress->setText(orNA(stone.compressiveStrength));
    EdFlex->setText(orNA(stone.flexuralStrength));
    Image1->setPixmap(QPixmap(stone.flagFile));
    disconnect(m_flagArrival);
    if (!stone.flagFile.isEmpty() && !QFileInfo::exists(stone.flagFile)) {
        // Not fetched yet: shown when the background flag fetch brings it.
        const QString flagFile = stone.flagFile;
        m_flagArrival = connect(&CountryFlagArrivals::instance(), &CountryFlagArrivals::arrived, Image1,
                                [label = Image1, flagFile](const QString& file) {
                                    if (file == flagFile)
                                        label->setPixmap(QPixmap(file));
                                });
    }
    const std::pair<QLabel*, QPlainTextEdit*> memos[] = {
        {lbSynonyms, EdSynon}, {lbRecommendedUsage, EDRecom}, {lbDescription, EdDes}};
    for (const auto& [caption, box] : memos) {
        const bool empty = box->toPlainText().isEmpty();
        caption->setHidden(empty);
        box->setHidden(empty);
    }
    ls_MaterialID = stoneText(QStringLiteral("MaterialID")).trimmed();
    fillFitness();
    fillSimilarStones();
}

void TproductForm::fillFitness()
{
    const bool chinese = LanguageFlag == 1;
    const FitnessReport report = StoneFitness::check(stoneText(QStringLiteral("CatalogName_en")).trimmed(),
                                                     StoneTestValues::fromRecord(*m_stone));
    const std::pair<QLabel*, TestMeasure> marks[] = {{lbMarkCompress, TestMeasure::CompressiveStrength},
                                                     {lbMarkWater, TestMeasure::WaterAbsorption},
                                                     {lbMarkBulk, TestMeasure::Density},
                                                     {lbMarkFlex, TestMeasure::FlexuralStrength}};
    for (const auto& [mark, measure] : marks) {
        // No standard for the kind: no marks at all rather than a column of question marks.
        if (report.verdicts.isEmpty()) {
            mark->clear();
            mark->setToolTip(QString());
            continue;
        }
        const Fitness fitness = report.of(measure);
        if (fitness == Fitness::Meets) {
            mark->setText(translate(QStringLiteral("MarkMeets")));
            mark->setToolTip(translate(QStringLiteral("FitnessMeets")));
        } else if (fitness == Fitness::Below) {
            mark->setText(translate(QStringLiteral("MarkBelow")));
            mark->setToolTip(translate(QStringLiteral("FitnessBelow")));
        } else {
            mark->setText(translate(QStringLiteral("MarkUnknown")));
            mark->setToolTip(translate(QStringLiteral("FitnessUnknown")));
        }
        mark->setProperty("fitness", int(fitness));
        mark->setStyleSheet(fitness == Fitness::Meets   ? QStringLiteral("color: #2e7d32; font-weight: bold;")
                            : fitness == Fitness::Below ? QStringLiteral("color: #c62828; font-weight: bold;")
                                                        : QStringLiteral("color: #757575;"));
    }
    const QStringList lines = report.lines(chinese);
    EdVerdicts->setText(lines.join(QLatin1Char('\n')));
    EdVerdicts->setHidden(lines.isEmpty());
}

void TproductForm::fillSimilarStones()
{
    bool ok = false;
    const qint64 id = ls_MaterialID.toLongLong(&ok);
    m_similarIds = ok ? SimilarStones::find(id, int(similarCards.size())) : QVector<qint64>();
    if (m_similarIds.isEmpty() && ok && StoneNameIndex::instance().isBuilding()) {
        // The index answers once built; the window looks again meanwhile, never waiting for it.
        if (!m_similarRetry) {
            m_similarRetry = new QTimer(this);
            m_similarRetry->setSingleShot(true);
            m_similarRetry->setInterval(500);
            connect(m_similarRetry, &QTimer::timeout, this, &TproductForm::fillSimilarStones);
        }
        m_similarRetry->start();
    }
    // Names and pictures from the catalogue, in one read.
    QHash<qint64, std::pair<QString, QString>> shown; // name, picture file
    if (!m_similarIds.isEmpty()) {
        QStringList marks;
        QVariantList params;
        for (const qint64 similar : std::as_const(m_similarIds)) {
            marks.append(QStringLiteral("?"));
            params.append(similar);
        }
        ClientDataSet stones;
        try {
            LocalDb::read(LocalDb::StoneData, stones,
                          QStringLiteral("select MaterialID, MaterialName, MaterialName_CN, Pic from StoneInfo_View"
                                         " where MaterialID in (%1)")
                              .arg(marks.join(QLatin1Char(','))),
                          params);
            for (stones.first(); !stones.eof(); stones.next())
                shown.insert(stones.value(QStringLiteral("MaterialID")).toLongLong(),
                             {StoneDetails::nameOf(stones, LanguageFlag == 1, StoneDetails::Text::Trimmed),
                              CommonMethod::ExtractUrlFileName(stones.text(QStringLiteral("Pic")))});
        } catch (const Exception& e) {
            qCWarning(lcCatalogue) << "similar stones not shown:" << e.message();
            m_similarIds.clear();
        }
    }
    const QString pictures = DataLocation::cacheFolder(QStringLiteral("picture/"));
    const QPixmap noPhoto = QPixmap::fromImage(QImage::fromData(ImageUtil::BuiltInNoPhoto().data, "JPEG"));
    for (int i = 0; i < similarCards.size(); ++i) {
        QToolButton* card = similarCards[i];
        if (i >= m_similarIds.size()) {
            card->hide();
            continue;
        }
        const auto [name, picture] = shown.value(m_similarIds[i]);
        // A picture already in the cache; the no-photo picture otherwise (the card is a pointer, not a gallery).
        QPixmap pixmap(picture.isEmpty() ? QString() : pictures + picture);
        card->setIcon(QIcon(pixmap.isNull() ? noPhoto : pixmap));
        card->setText(card->fontMetrics().elidedText(name, Qt::ElideRight, card->width() - 8));
        card->setToolTip(name);
        card->show();
    }
    SimilarStrip->setVisible(!m_similarIds.isEmpty());
}

void TproductForm::similarStoneClicked(int index)
{
    if (index < 0 || index >= m_similarIds.size())
        return;
    ClientDataSet stone;
    try {
        LocalDb::read(LocalDb::StoneData, stone, QStringLiteral("select * from StoneInfo_View where MaterialID = ?"),
                      {m_similarIds[index]});
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
        return;
    }
    if (stone.isEmpty())
        return;
    // Not modal, as from the catalogue: each window frees itself when closed, and
    // belongs to this window's owner so that closing this one leaves it open.
    auto* product = new TproductForm(parentWidget());
    try {
        product->init(&stone, m_online);
    } catch (const Exception& e) {
        product->deleteLater();
        MessageBox::error(this, e.message());
        return;
    }
    product->show();
}

void TproductForm::showNoPhoto()
{
    if (!LoadPictureFile(img1, DataLocation::cacheFolder(QStringLiteral("picture/")) + QStringLiteral("Nophoto.jpg")))
        img1->setPixmap(QPixmap::fromImage(QImage::fromData(ImageUtil::BuiltInNoPhoto().data, "JPEG")));
}

void TproductForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    RzProgressStatus1->hide();
    const QString file = pictureFile();
    if (!PictureName.isEmpty() && QFileInfo::exists(file)) {
        LoadPictureFile(img1, file);
    } else {
        // The no-photo picture until a download brings the stone's own; offline,
        // or when the download fails, it stays.
        showNoPhoto();
        if (!PictureName.isEmpty() && Connectivity::isConnected())
            CommonMethod::StartPictureLoad(img1, stoneText(QStringLiteral("Pic")), PicturePath, PictureName);
    }
    lmProductInfoManager.setCurrentLanguageIndex(LanguageFlag);
    if (LanguageFlag == 1) {
        const std::pair<const char*, QPushButton*> glyphs[] = {{"ProductBeSuppliers.png", sBitBtn9},
                                                               {"ProductIWantToBuy.png", btn3},
                                                               {"ProductFindSuppliers.png", btn5},
                                                               {"ProductFindBuyers.png", btn1},
                                                               {"savethestone.png", BtnSaveStone},
                                                               {"SaveSupplier.png", sbSavesup},
                                                               {"send.png", sBitBtn8},
                                                               {"i-want-to-buy-stone.png", sBitBtn10}};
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
    for (ListTab& list : m_lists) {
        if (list.call)
            list.call->cancel();
        list.pager = nullptr;
    }
    event->accept();
}

// ---------------------------------------------------------------- service calls

bool TproductForm::isLoading(int tab) const
{
    return tab >= 0 && tab < ProductTabs::Count && m_lists[tab].busy;
}

// Calls the tab's operation on a worker thread, up to attempts times, and
// hands the answer to htpr1AfterExecute on the main thread; finished(true)
// when a call succeeded. The window stays usable meanwhile; closing it cancels
// the call.
void TproductForm::callService(ListTab& list, int attempts, std::function<void(bool)> finished)
{
    list.busy = true;
    Condition = list.tab.conditionFor(stoneText(QStringLiteral("MaterialName")));
    const QString condition = Condition;
    const QString countryId = stoneText(QStringLiteral("CountryID")).trimmed();
    const QString operation = list.tab.operation;
    const auto ask = list.tab.ask;
    // Each call has its own proxy: a proxy serves one thread at a time.
    auto proxy = std::make_shared<SoapProxy>();
    proxy->setTimeoutMs(ServiceTimeoutMs);
    auto answer = std::make_shared<QByteArray>();
    auto work = [proxy, answer, operation, ask, condition, countryId, attempts](const std::atomic_bool* cancel) {
        proxy->setCancelFlag(cancel);
        proxy->setOnAfterExecute([answer](const QString&, const QByteArray& response) { *answer = response; });
        for (int attempt = 1;; ++attempt) {
            try {
                const auto service = GetCorvantaServiceSoap(false, QString(), proxy);
                ask(*service, condition, countryId);
                return;
            } catch (const Exception& e) {
                DiagnosticLog::error(lcCatalogue(), DiagnosticLog::where(u"TproductForm", operation), e);
                if (attempt >= attempts || cancel->load())
                    throw;
            }
        }
    };
    auto done = [this, &list, answer, finished = std::move(finished)](const QString& error) {
        list.busy = false;
        if (error.isEmpty())
            htpr1AfterExecute(list, *answer);
        finished(error.isEmpty());
    };
    list.call = PortalCall::start(this, std::move(work), std::move(done));
}

// Loads a tab's list, unless there is no connection or a call for it is under way.
void TproductForm::loadList(ListTab& list)
{
    if (!Connectivity::isConnected()) {
        // Nothing is sent; the list says why instead of loading for good.
        list.view->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
        return;
    }
    if (list.busy)
        return; // the call under way answers for this load too
    list.view->setEmptyText(translate(QStringLiteral("loading")));
    callService(list, 3, [this, &list](bool ok) {
        if (!ok) {
            if (list.tab.timerReloads)
                Timer1->stop();
            m_online = false;
            list.view->setEmptyText(translate(QStringLiteral("WebServiceError")));
            return;
        }
        list.view->setEmptyText(translate(list.tab.noneKey));
    });
}

void TproductForm::htpr1AfterExecute(ListTab& list, const QByteArray& response)
{
    ClientDataSet XMLCds;
    try {
        ConvertAnswer(response, list.tab.answerFile, XMLCds);
        // A later answer never replaces the list shown.
        if (list.pager) {
            list.pager->Refresh();
            return;
        }
        list.pager = new SetViewPage(this);
        if (!XMLCds.isActive())
            return;
        CommonMethod::SetCountryFlagPaths(&XMLCds, QStringLiteral("Country"));
        XMLCds.first();
        list.pager->init(list.view, &XMLCds, CardsPerPage, list.tab.shownFields, list.tab.pictureFields, nullptr,
                         RzProgressStatus1, list.tab.htmlField, m_online, 0, list.tab.dateField, list.prior, list.next);
        list.tab.arrangeCards(*list.view);
    } catch (const Exception& e) {
        // The tab keeps its empty text.
        DiagnosticLog::error(lcCatalogue(),
                             DiagnosticLog::where(u"TproductForm", u"htpr1AfterExecute", list.tab.operation), e);
    }
}

// ---------------------------------------------------------------- timer, tabs, retries

TproductForm::ListTab* TproductForm::listOf(const CardView* view)
{
    for (ListTab& list : m_lists) {
        if (list.view == view)
            return &list;
    }
    return nullptr;
}

void TproductForm::Timer1Timer()
{
    const int index = cxPageControl1->currentIndex();
    if (index < 0 || index >= ProductTabs::Count)
        return;
    ListTab& list = m_lists[index];
    // A tick while the load is under way leaves it be: the retries are the call's own.
    if (list.tab.timerReloads && !list.busy && list.view->emptyText() == translate(QStringLiteral("loading")))
        loadList(list);
}

void TproductForm::cxPageControl1Change(int index)
{
    if (index < 0 || index >= ProductTabs::Count)
        return;
    ListTab& list = m_lists[index];
    if (!list.pager)
        loadList(list);
}

void TproductForm::retryEmptyList(CardView* view)
{
    if (view->dataSet())
        return; // only an empty list is retried
    ListTab* list = listOf(view);
    if (!list || view->emptyText() == translate(list->tab.noneKey))
        return; // the portal has answered that it has nothing for the stone
    if (list->tab.retry == ProductTab::Retry::Reload) {
        view->setEmptyText(translate(QStringLiteral("loading")));
        view->repaint();
        loadList(*list);
        return;
    }
    // A call of its own: a shorter one, that leaves the timer be.
    if (list->busy)
        return;
    view->setEmptyText(translate(QStringLiteral("loading")));
    view->repaint();
    callService(*list, 2, [this, list](bool ok) {
        if (ok) {
            list->view->setEmptyText(translate(list->tab.noneKey));
        } else {
            m_online = false;
            list->view->setEmptyText(translate(QStringLiteral("Nonetworkreconnection")));
        }
    });
}

// ---------------------------------------------------------------- links

void TproductForm::openAddress(const QString& url)
{
    CommonMethod::OpenUrl(this, url,
                          {translate(QStringLiteral("AddressNotOpened")), translate(QStringLiteral("CopyAddress"))});
}

void TproductForm::pictureDoubleClicked(CardView* view, int record, int rowIndex)
{
    if (rowIndex != 0 || !view->dataSet())
        return;
    const ListTab* list = listOf(view);
    if (!list)
        return;
    ClientDataSet* page = view->dataSet();
    const QString target = page->textAt(record, page->fieldIndex(list->tab.linkField));
    openAddress(WebLoginLink::build(target));
}

void TproductForm::supplierContactClicked(int record)
{
    // The card whose button was pressed, also before the page's pictures are in.
    if (!productSupplierView || !productSupplierView->selectCard(record))
        return;
    const QString productId = productSupplierView->Cds()->text(QStringLiteral("Productid"));
    openAddress(PortalConfig::baseUrl() + QStringLiteral("Main.aspx?pid=ContactInfo&productid=") +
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
    openAddress(WebLoginLink::build(page));
}

// ---------------------------------------------------------------- favourites

void TproductForm::BtnSaveStoneClick()
{
    if (!m_stone || !m_stone->isActive() || m_stone->isEmpty())
        return;
    try {
        const Favourites::Result result = Favourites::addIfMissing(
            QStringLiteral("MyStone"), QStringLiteral("MaterialID"), stoneText(QStringLiteral("MaterialID")), *m_stone,
            Favourites::Source::Record, this);
        if (result == Favourites::Result::AlreadyThere)
            MessageBox::information(this, translate(QStringLiteral("Thestonehasbeenstored")));
        else if (result == Favourites::Result::Added)
            MessageBox::information(this, translate(QStringLiteral("Addstonesuccessfully")));
    } catch (const Exception& e) {
        MessageBox::error(this, e.message());
    }
}

void TproductForm::btnCompareClick()
{
    bool ok = false;
    const qint64 id = stoneText(QStringLiteral("MaterialID")).trimmed().toLongLong(&ok);
    if (!ok)
        return;
    CompareList& list = CompareList::instance();
    QString key;
    switch (list.add(id)) {
    case CompareList::Added::Added:
        key = QStringLiteral("CompareAdded");
        break;
    case CompareList::Added::AlreadyListed:
        key = QStringLiteral("CompareInList");
        break;
    case CompareList::Added::Full:
        key = QStringLiteral("CompareListFull");
        break;
    }
    MessageBox::information(this, translate(key).replace(QLatin1String("%d"), QString::number(list.ids().size())));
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
