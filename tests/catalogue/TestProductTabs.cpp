#include "StoneWorld.h"
#include "TempProgramFolder.h"
#include "WindowTestWorld.h"

#include "catalogue/ProductTabs.h"
#include "platform/ClientDataSet.h"
#include "platform/LanguageManager.h"
#include "portal/services/DemoMarket.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"
#include "ui/CardView.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {
const ProductTab& tabAt(int index)
{
    return ProductTabs::table().at(index);
}

// The visible rows of a card view's cards, by field (or, for a button, by
// object name), with "|" where a row starts a new column.
QStringList cardColumns(const CardView& view)
{
    QStringList rows;
    for (int i = 0; i < view.rowCount(); ++i) {
        const CardRow* row = view.row(i);
        if (!row->visible)
            continue;
        if (row->beginsLayer && !rows.isEmpty())
            rows << QStringLiteral("|");
        rows << (row->fieldName.isEmpty() ? row->objectName() : row->fieldName);
    }
    return rows;
}
} // namespace

class TestProductTabs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void eachTabAsksForItsList_data();
    void eachTabAsksForItsList();
    void answerHoldsWhatTheCardsShow_data();
    void answerHoldsWhatTheCardsShow();
    void cardsLaidOut_data();
    void cardsLaidOut();
    void cardsShowWholeTexts_data();
    void cardsShowWholeTexts();
    void conditionFor_data();
    void conditionFor();
    void textKeysAreTranslated_data();
    void textKeysAreTranslated();

private:
    // Starts the substitute portal and picks a stone its market has every list for.
    bool startPortal();
    // The tab's list of that stone, read through the tab's answer file.
    void readList(const ProductTab& tab, ClientDataSet& list);

    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<StoneWorld> m_stones;
    DemoMarket::Stone m_stone;
};

void TestProductTabs::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_world->settlePicturesAtOnce();
}

void TestProductTabs::cleanup()
{
    m_stones.reset();
    m_world.reset();
}

bool TestProductTabs::startPortal()
{
    m_stones = std::make_unique<StoneWorld>();
    if (!m_stones->started())
        return false;
    QString source;
    const DemoMarket market =
        DemoMarket::load(m_stones->portalCatalogue(), QDate::currentDate(), DemoMarket::Member{}, &source);
    for (const DemoMarket::Stone& s : market.stones()) {
        // A name the request carries as it is, without XML escapes.
        const bool plainName = !s.name.contains(QLatin1Char('\'')) && !s.name.contains(QLatin1Char('&'));
        if (plainName && !market.products(s).isEmpty() && !market.prices(s).isEmpty() &&
            !market.buyLeads(s).isEmpty()) {
            m_stone = s;
            return true;
        }
    }
    return false; // no stone with suppliers, prices and buying leads
}

void TestProductTabs::readList(const ProductTab& tab, ClientDataSet& list)
{
    auto proxy = std::make_shared<SoapProxy>();
    QByteArray answer;
    proxy->setOnAfterExecute([&answer](const QString&, const QByteArray& response) { answer = response; });
    const auto service = GetCorvantaServiceSoap(false, QString(), proxy);
    tab.ask(*service, tab.conditionFor(m_stone.name), QString::number(m_stone.countryId));
    QVERIFY(!answer.isEmpty());
    ConvertAnswer(answer, tab.answerFile, list);
}

void TestProductTabs::eachTabAsksForItsList_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("viewName");
    QTest::addColumn<QString>("linkField");
    QTest::newRow("suppliers") << int(ProductTabs::Suppliers) << "GetProductList"
                               << "CardView_Supplier"
                               << "productUrl";
    QTest::newRow("prices") << int(ProductTabs::Prices) << "GetPriceList"
                            << "CardView_Price"
                            << "PricelistUrl";
    QTest::newRow("buyers") << int(ProductTabs::Buyers) << "GetBuyLeadList"
                            << "CardView_Buyer"
                            << "OfferUrl";
}

// The tabs in the window's order, each naming its card view and its link, and
// asking the portal for its own list of the stone.
void TestProductTabs::eachTabAsksForItsList()
{
    QFETCH(int, tab);
    QFETCH(QString, operation);
    QFETCH(QString, viewName);
    QFETCH(QString, linkField);
    const ProductTab& t = tabAt(tab);
    QCOMPARE(t.operation, operation);
    QCOMPARE(t.viewName, viewName);
    QCOMPARE(t.linkField, linkField);
    QVERIFY(startPortal());
    ClientDataSet list;
    readList(t, list);
    const QList<ReceivedRequest> posts = m_stones->portal().posts();
    QCOMPARE(posts.size(), 1);
    QVERIFY2(posts[0].body.contains(operation.toUtf8()), posts[0].body.constData());
    QVERIFY(posts[0].body.contains(m_stone.name.toUtf8()));
}

void TestProductTabs::answerHoldsWhatTheCardsShow_data()
{
    QTest::addColumn<int>("tab");
    QTest::newRow("suppliers") << int(ProductTabs::Suppliers);
    QTest::newRow("prices") << int(ProductTabs::Prices);
    QTest::newRow("buyers") << int(ProductTabs::Buyers);
}

// Every field the pager is told to show, and the page a picture links to, is
// a field of the records the tab's answer file makes of the portal's answer.
void TestProductTabs::answerHoldsWhatTheCardsShow()
{
    QFETCH(int, tab);
    const ProductTab& t = tabAt(tab);
    QVERIFY(startPortal());
    ClientDataSet list;
    readList(t, list);
    QVERIFY(list.isActive());
    QVERIFY(list.recordCount() > 0);
    QStringList named = t.shownFields.split(QLatin1Char(',')) + t.pictureFields.split(QLatin1Char(','));
    named << t.linkField;
    for (const QString& field : {t.htmlField, t.dateField}) {
        if (!field.isEmpty())
            named << field;
    }
    QStringList missing;
    for (const QString& field : std::as_const(named)) {
        if (!list.hasField(field))
            missing << field;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the answer: ") + missing.join(QStringLiteral(", "))));
    QVERIFY(!list.text(t.linkField).isEmpty());
}

void TestProductTabs::cardsLaidOut_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("hidden");
    // One column: the picture, product and company, then tick box, flag and country, and the contact button.
    const QStringList supplierCard{
        "Picture_Pic", "productname", "name", "Selected", "Country_Pic", "CountryName", "CardView_Supplier_Contact"};
    QTest::newRow("suppliers") << int(ProductTabs::Suppliers) << supplierCard << QStringList{"Country", "productUrl"};
    // One column too: a layer beside the picture leaves each field a few letters.
    QTest::newRow("prices") << int(ProductTabs::Prices) << QStringList{"PictureUrl_Pic", "Title",       "UpdateTime1",
                                                                       "Name",           "Country_Pic", "CountryName"}
                            << QStringList{"PricelistUrl"};
    QTest::newRow("buyers") << int(ProductTabs::Buyers)
                            << QStringList{"PictureUrl_Pic", "theme", "Country_Pic", "CountryName"}
                            << QStringList{"UpdateTime", "OfferUrl"};
}

// The cards of each tab, as the window's pager builds them and the tab arranges them.
void TestProductTabs::cardsLaidOut()
{
    QFETCH(int, tab);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, hidden);
    const ProductTab& t = tabAt(tab);
    QVERIFY(startPortal());
    ClientDataSet list;
    readList(t, list);
    CardView view;
    view.setObjectName(t.viewName);
    SetViewPage pager(nullptr);
    pager.init(&view, &list, 4, t.shownFields, t.pictureFields, nullptr, nullptr, t.htmlField, false, 0, t.dateField);
    QVERIFY(view.recordCount() > 0);
    t.arrangeCards(view);
    QCOMPARE(cardColumns(view), columns);
    for (const QString& field : std::as_const(hidden)) {
        QVERIFY2(view.rowByField(field), qPrintable(field));
        QVERIFY2(!view.rowByField(field)->visible, qPrintable(field));
    }
}

void TestProductTabs::cardsShowWholeTexts_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("language");
    for (int language : {0, 1}) {
        const char* suffix = language == 1 ? ", Chinese" : ", English";
        QTest::newRow(QByteArray("suppliers").append(suffix)) << int(ProductTabs::Suppliers) << language;
        QTest::newRow(QByteArray("prices").append(suffix)) << int(ProductTabs::Prices) << language;
        QTest::newRow(QByteArray("buyers").append(suffix)) << int(ProductTabs::Buyers) << language;
    }
}

// Every text a card of the market's lists shows is whole, on one line or
// broken between words, at the window's card width; nothing ends in "...".
void TestProductTabs::cardsShowWholeTexts()
{
    QFETCH(int, tab);
    QFETCH(int, language);
    LanguageFlag = language;
    const auto restore = qScopeGuard([] { LanguageFlag = 0; });
    const ProductTab& t = tabAt(tab);
    QVERIFY(startPortal());
    ClientDataSet list;
    readList(t, list);
    CardView view;
    view.setObjectName(t.viewName);
    view.setCardWidth(ProductTabs::CardWidth);
    view.resize(4 * (ProductTabs::CardWidth + 8) + 30, 400); // four cards across, as the window opens
    SetViewPage pager(nullptr);
    pager.init(&view, &list, 4, t.shownFields, t.pictureFields, nullptr, nullptr, t.htmlField, false, 0, t.dateField);
    QVERIFY(view.recordCount() > 0);
    t.arrangeCards(view);
    const ClientDataSet* page = view.dataSet();
    int checked = 0;
    for (int record = 0; record < view.recordCount(); ++record) {
        for (int i = 0; i < view.rowCount(); ++i) {
            const CardRow* row = view.row(i);
            if (!row->visible || row->kind != CardRow::Kind::Text)
                continue;
            QString whole = page->textAt(record, page->fieldIndex(row->fieldName)).simplified();
            QString shown = view.shownText(record, row);
            QVERIFY2(!shown.contains(QChar(0x2026)), qPrintable(row->fieldName + QStringLiteral(": ") + shown));
            QCOMPARE(shown.remove(QRegularExpression(QStringLiteral("\\s"))),
                     whole.remove(QRegularExpression(QStringLiteral("\\s"))));
            ++checked;
        }
    }
    QVERIFY(checked >= view.recordCount() * 2); // every card has two texts at least
}

void TestProductTabs::conditionFor_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("stoneName");
    QTest::addColumn<QString>("condition");
    QTest::newRow("suppliers, blanks around") << int(ProductTabs::Suppliers) << " Nero Marquina  "
                                              << "Nero Marquina";
    QTest::newRow("suppliers, no blanks") << int(ProductTabs::Suppliers) << "Nero Marquina"
                                          << "Nero Marquina";
    QTest::newRow("prices, blanks kept") << int(ProductTabs::Prices) << " Nero Marquina  "
                                         << " Nero Marquina  ";
    QTest::newRow("buyers, blanks kept") << int(ProductTabs::Buyers) << " Nero Marquina  "
                                         << " Nero Marquina  ";
    QTest::newRow("suppliers, inner blanks kept") << int(ProductTabs::Suppliers) << " Nero  Marquina"
                                                  << "Nero  Marquina";
}

void TestProductTabs::conditionFor()
{
    QFETCH(int, tab);
    QFETCH(QString, stoneName);
    QFETCH(QString, condition);
    QCOMPARE(tabAt(tab).conditionFor(stoneName), condition);
}

void TestProductTabs::textKeysAreTranslated_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("language");
    for (int tab = 0; tab < ProductTabs::Count; ++tab) {
        QTest::addRow("%s, English", qPrintable(tabAt(tab).caption)) << tab << 0;
        QTest::addRow("%s, Chinese", qPrintable(tabAt(tab).caption)) << tab << 1;
    }
}

// The tab's texts that come from the language file at run time are in both
// files; the built-in caption is the English one.
void TestProductTabs::textKeysAreTranslated()
{
    QFETCH(int, tab);
    QFETCH(int, language);
    const ProductTab& t = tabAt(tab);
    TempProgramFolder folder;
    folder.copyDeliveredData();
    LanguageManager texts(QStringLiteral("Mui\\1033\\EnProductInfo"), QStringLiteral("Mui\\2052\\ProductInfo"));
    texts.setCurrentLanguageIndex(language);
    QVERIFY2(!texts.translate(t.noneKey).trimmed().isEmpty(), qPrintable(t.noneKey));
    QVERIFY2(!texts.translate(t.captionKey).trimmed().isEmpty(), qPrintable(t.captionKey));
    if (language == 0)
        QCOMPARE(texts.translate(t.captionKey), t.caption);
}

QTEST_MAIN(TestProductTabs)
#include "TestProductTabs.moc"
