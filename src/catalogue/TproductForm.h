#pragma once

#include "catalogue/ProductTabs.h"
#include "platform/LanguageManager.h"
#include "services/PortalCall.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class CardView;
class ClientDataSet;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class SetViewPage;

// One stone: its picture and catalogue data above, and below, in three tabs,
// the portal's live suppliers, price lists and buying leads for it, four
// cards to a page. From here the user saves the stone or ticked suppliers to
// the favourites, opens the portal's pages for the stone, zooms, prints or
// saves the picture, and recommends the stone by e-mail.
//
// init() takes the stone from the current record of the dataset it is given
// and keeps its own copy of that record. The three lists work alike, each as
// its line of ProductTabs::table() describes it.
class TproductForm final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TproductForm)

public:
    explicit TproductForm(QWidget* owner = nullptr);
    ~TproductForm() override;

    void init(ClientDataSet* Cds, bool Online);

    QString Condition;
    QString PictureName;
    QString PicturePath;
    QString ls_MaterialID;
    bool online() const { return m_online; }
    // True while the list of tab (0 suppliers, 1 prices, 2 buyers) is being fetched.
    bool isLoading(int tab) const;

    SetViewPage* productSupplierView = nullptr;
    SetViewPage* productPriceView = nullptr;
    SetViewPage* productBuyerView = nullptr;

    // Components.
    QLabel* img1 = nullptr;
    QToolButton* ToolButton1 = nullptr; // Zoom In
    QToolButton* ToolButton3 = nullptr; // Print
    QToolButton* ToolButton5 = nullptr; // Save
    QToolButton* ToolButton7 = nullptr; // Email
    QPlainTextEdit* EdName = nullptr;
    QLineEdit* EdCatalog = nullptr;
    QLineEdit* EdColor = nullptr;
    QLineEdit* EdCountry = nullptr;
    QLabel* Image1 = nullptr;
    QPlainTextEdit* EdSynon = nullptr;
    QPlainTextEdit* EDRecom = nullptr;
    QPlainTextEdit* EdDes = nullptr;
    QLabel* lbSynonyms = nullptr;
    QLabel* lbRecommendedUsage = nullptr;
    QLabel* lbDescription = nullptr;
    QLineEdit* EdCompress = nullptr;
    QLineEdit* EdWater = nullptr;
    QLineEdit* EdBulk = nullptr;
    QLineEdit* EdFlex = nullptr;
    // Beside each test value: meets, below or unknown against the main class of the stone's kind.
    QLabel* lbMarkCompress = nullptr;
    QLabel* lbMarkWater = nullptr;
    QLabel* lbMarkBulk = nullptr;
    QLabel* lbMarkFlex = nullptr;
    QLabel* EdVerdicts = nullptr; // one line per class of the stone's kind
    // The strip of similar stones: up to eight small cards, each opening its stone's window.
    QWidget* SimilarStrip = nullptr;
    QLabel* lbSimilar = nullptr;
    QList<QToolButton*> similarCards; // EdSimilar1 ... EdSimilar8
    QPushButton* btn3 = nullptr;
    QPushButton* BtnSaveStone = nullptr;
    QPushButton* btnCompare = nullptr; // sets the stone aside for the compare window
    QTabWidget* cxPageControl1 = nullptr;
    CardView* CardView_Supplier = nullptr;
    CardView* CardView_Price = nullptr;
    CardView* CardView_Buyer = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPushButton* sBitBtn2 = nullptr;
    QPushButton* sBitBtn3 = nullptr;
    QPushButton* sBitBtn4 = nullptr;
    QPushButton* sBitBtn5 = nullptr;
    QPushButton* sBitBtn6 = nullptr;
    QPushButton* sBitBtn9 = nullptr;
    QPushButton* sbSavesup = nullptr;
    QPushButton* btn5 = nullptr;
    QPushButton* sBitBtn8 = nullptr;
    QPushButton* sBitBtn10 = nullptr;
    QPushButton* btn1 = nullptr;
    QProgressBar* RzProgressStatus1 = nullptr;
    QTimer* Timer1 = nullptr;

    QString translate(const QString& key) const { return lmProductInfoManager.translate(key); }

    // Handlers, callable from tests.
    void Timer1Timer();
    void cxPageControl1Change(int index);
    void btnClick(QPushButton* button);
    void BtnSaveStoneClick();
    void btnCompareClick();
    void sbSavesupClick();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton5Click();
    void ToolButton7Click();
    void retryEmptyList(CardView* view);
    // Opens a portal page; without a browser the user gets the address to copy.
    void openAddress(const QString& url);
    void pictureDoubleClicked(CardView* view, int record, int rowIndex);
    void supplierContactClicked(int record);
    // Opens the product window of the index-th similar stone, as the catalogue opens one.
    void similarStoneClicked(int index);
    const QVector<qint64>& similarStones() const { return m_similarIds; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // One list tab as the window holds it: its line of the table, its widgets
    // (the public members above, which the references name) and its call.
    struct ListTab
    {
        ListTab(ProductTabs::Index index, CardView*& view, SetViewPage*& pager, QPushButton*& prior, QPushButton*& next)
            : tab(ProductTabs::table()[index]), view(view), pager(pager), prior(prior), next(next)
        {
        }

        const ProductTab& tab;
        CardView*& view;
        SetViewPage*& pager; // made when the first answer arrives
        QPushButton*& prior;
        QPushButton*& next;
        QPointer<PortalCall> call;
        bool busy = false; // a call for the list is under way
    };

    void buildWindow();
    QWidget* buildTab(ListTab& list, const QList<QPushButton*>& extra);
    void fillInfoPanels();
    void fillFitness();
    void fillSimilarStones();
    void showNoPhoto(); // the no-photo picture in the large picture
    ListTab* listOf(const CardView* view);
    void callService(ListTab& list, int attempts, std::function<void(bool ok)> finished);
    void loadList(ListTab& list);
    void htpr1AfterExecute(ListTab& list, const QByteArray& response);
    QString stoneText(const QString& field) const;
    QString pictureFile() const;
    QString titleText() const;

    QPointer<ClientDataSet> m_stone; // one record: the stone
    bool m_online = true;
    QMetaObject::Connection m_flagArrival; // the wait for a flag not fetched yet
    QVector<qint64> m_similarIds;          // the stones of the similar cards, in card order
    QTimer* m_similarRetry = nullptr;      // looks again while the search index is being built
    std::array<ListTab, ProductTabs::Count> m_lists;
    LanguageManager lmProductInfoManager;
};
