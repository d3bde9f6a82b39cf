#pragma once

#include "catalogue/StoneSearch.h"
#include "platform/ClientDataSet.h"
#include "ui/SetViewPage.h"
#include "ui/TfrmInherit.h"

#include <QPointer>
#include <QVector>

#include <memory>
#include <optional>

class BackgroundStoneQuery;
class CardView;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

// The catalogue window: search the local stone catalogue by name, category,
// country and colour, browse the result as picture cards ten to a page, tick
// stones and add them to "My Stones", click a picture for its product window.
class TfrmNaturalStones final : public TfrmInherit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmNaturalStones)

public:
    explicit TfrmNaturalStones(QWidget* parent = nullptr, QProgressBar* mainProgress = nullptr);
    ~TfrmNaturalStones() override;

    // Fills the combo boxes and the quick-filter captions from the catalogue.
    void GetControlText();
    // Sets each combo box from its quick-filter group (a group without a
    // checked button leaves its box as it is).
    void SetdropdownAll();
    // Checks in each quick-filter group the button of its combo box's value:
    // "All" for all, none when no button has that value.
    void SetRadiosFromDropdowns();

    // Searches; nameGiven false searches without a name condition.
    void search(bool nameGiven, const QString& name, const QVector<StoneSearch::Filter>& filters);
    QVector<StoneSearch::Filter> comboFilters() const;
    // The checked quick filters; a group without a checked button filters by its combo box.
    QVector<StoneSearch::Filter> radioFilters() const;

    // What the last search asked for, to be shown again by a new window
    // (the stone data update replaces the catalogue under its window).
    struct ShownSearch
    {
        bool searched = false;
        QString name;     // empty: no name condition
        QString category; // the English category name; empty: all
        QString country;  // as its box shows it; empty: all
        QString colour;   // as its box shows it; empty: all
    };
    const ShownSearch& shownSearch() const { return m_shown; }
    // Sets the name box and the combo boxes (a value the catalogue no longer
    // has becomes all) and the quick filters with them, then searches.
    void showSearch(const ShownSearch& shown);

    // The window opens on the newest stones (the empty search) once the search
    // index answers; until then, and when a search of the user's comes first,
    // it does not scan the catalogue for them.
    bool isOpeningPending() const;
    static constexpr int OpeningPollMs = 100;
    // A search of the user's that waits for the stones' order of a large
    // catalogue (StoneFinder::mustWaitForOrder()) instead of scanning it on
    // the window's thread: the cards are empty and the indicator reads
    // "counting…" until its first page, read by a scan on another thread,
    // is shown with no page to turn to. The last search asked for runs when
    // the order comes. The opening's newest stones are shown the same way.
    bool isSearchWaiting() const { return m_waiting.has_value(); }

    SetViewPage* pager() const { return m_pager; }
    // The translated "StoneName" that the empty name box shows.
    QString placeholder() const { return translate(QStringLiteral("StoneName")); }
    int perPageItemCount() const { return m_perPage; }

    // The stones a selection sheet opened now would show: the ticked cards of
    // the shown page, or when none is ticked the first SheetStones of the search.
    QStringList sheetStoneIds() const;
    static constexpr int SheetStones = 6;
    void btnSheetClick();

    // Components.
    QComboBox* cbbCatalog = nullptr;
    QComboBox* cbbColor = nullptr;
    QComboBox* cbbCountry = nullptr;
    QLineEdit* edtname = nullptr;
    QListWidget* lstname = nullptr;
    QPushButton* sbSearch = nullptr;
    QGroupBox* grpbxCategories = nullptr;
    QGroupBox* grpbxCountries = nullptr;
    QGroupBox* grpbxColors = nullptr;
    QList<QRadioButton*> categoryButtons; // sRadioButton1..11, rbAllCatalog
    QList<QRadioButton*> countryButtons;  // sRadioButton12..22, rbAllCountry
    QList<QRadioButton*> colorButtons;    // sRadioButton23..34, rbAllColor
    CardView* CardView_Search = nullptr;
    QWidget* PageConspan = nullptr;
    QPushButton* btnsavestone = nullptr;
    QPushButton* btnSheet = nullptr;
    QPushButton* btnCompare = nullptr;
    QLabel* sWebLabel24 = nullptr;
    QProgressBar* sGauge1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWindow();
    QGroupBox* buildRadioGroup(const QString& name, int firstNumber, int count, const QString& allName,
                               QList<QRadioButton*>& buttons);
    enum class Asker
    {
        User,
        Opening, // no focus taken, failures logged, not shown
        Waited,  // the user's, run once the order came: no focus taken, failures shown
    };
    void runSearch(bool nameGiven, const QString& name, const QVector<StoneSearch::Filter>& filters, Asker asker);
    // Binds the cards to pages, shows the first, and enables what needs a stone.
    void showPages(std::unique_ptr<SetViewPage::Source> pages, bool chinese);
    // While the stones' order of a large catalogue is built: the first page
    // of the waiting search, or of the opening's newest stones, read by a
    // scan on another thread (m_firstPage), then shown until the search runs.
    void readFirstPageByScan(const StoneSearch::Search& request, bool chinese);
    void showScannedFirstPage(std::optional<DataPacket> rows, bool chinese);
    void searchWhenIndexAnswers();
    // While a search or the opening waits: empty cards reading "Searching…",
    // the indicator "counting…", no page to turn to, no stone to add or print.
    void showSearching();
    void showNewestStones();
    void arrangeCards();
    bool nameIsPlaceholder() const;
    QString noDataText() const; // what the cards show when a search found nothing

    void edtnameChange(const QString& text);
    void edtnameEnter();
    void edtnameExit();
    void chooseSuggestion();
    void sbSearchClick();
    void cxRadioGroupPropertiesChange();
    void CardView_SearchCellClick(int record, int rowIndex);
    void btnsavestoneClick();
    void btnCompareClick();
    void sWebLabel24Click();

    QPointer<QProgressBar> m_mainProgress;
    SetViewPage* m_pager = nullptr;
    int m_perPage = 10;
    ShownSearch m_shown;
    StoneSearch::Search m_request; // the last search run, for the selection sheet
    bool m_firstShowDone = false;
    struct WaitingSearch
    {
        bool nameGiven = false;
        QString name;
        QVector<StoneSearch::Filter> filters;
    };
    std::optional<WaitingSearch> m_waiting;
    // The first page of the waiting search or of the opening, read by a scan
    // on another thread; kept, read or not, until the next search drops it.
    std::unique_ptr<BackgroundStoneQuery> m_firstPage;
    QTimer* m_openingTimer = nullptr; // looks again whether the index can answer the opening or waiting search
};
