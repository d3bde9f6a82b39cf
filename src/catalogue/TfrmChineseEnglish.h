#pragma once

#include "catalogue/DictionarySearch.h"
#include "ui/TfrmInherit.h"

class ClientDataSet;
class DictionaryGridModel;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPushButton;
class QTableView;
class QTimer;
class TfrmNaturalStones;

// The Chinese-English stone name dictionary: search the dictionary by
// Chinese name, English name, code and stone type, 22 rows a page; a row's
// "View" button hands its English name to the natural stones catalogue. The
// search runs as the user types, after a short pause, and at once on Enter.
// Searching and paging live in DictionarySearch; this window shows them.
class TfrmChineseEnglish final : public TfrmInherit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmChineseEnglish)

public:
    explicit TfrmChineseEnglish(QWidget* parent = nullptr);
    ~TfrmChineseEnglish() override;

    // The pause after a keystroke before the search runs.
    static constexpr int TypingPause = 250; // ms

    // What "View" does to the catalogue: the stone's catalogue name into its
    // name box (DictionaryStoneName: another of its names or one with a
    // finish becomes the name the catalogue knows), every filter back to all,
    // its search run, and the catalogue in front.
    static void ViewInCatalogue(TfrmNaturalStones& catalogue, const QString& englishName);

    const DictionarySearch& dictionarySearch() const { return m_search; }
    ClientDataSet* listDataSet() const { return m_rows; }
    // The grid's fields in column order (the button column follows them).
    static const QStringList& gridFields();

    // Components.
    QWidget* sPanel1 = nullptr;
    QLabel* lblChineseName = nullptr;
    QLabel* lblEnglishName = nullptr;
    QLabel* lblCode = nullptr;
    QLabel* lblType = nullptr;
    QLineEdit* edt_Chinese = nullptr;
    QLineEdit* edt_English = nullptr;
    QLineEdit* edt_Code = nullptr;
    QComboBox* cbbCatalog = nullptr; // shown texts translated; the English type kept as item data
    QPushButton* BtnSearch = nullptr;
    QTableView* CardView_Search = nullptr;
    QWidget* PageConspan = nullptr;
    QPushButton* FirstButton = nullptr;
    QPushButton* PriorButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* LastButton = nullptr;
    QLineEdit* PageEdit = nullptr;
    QPushButton* GoButton = nullptr;
    QLineEdit* IndexEdit = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* N1 = nullptr;

Q_SIGNALS:
    // The "View" button of a row: the catalogue should show this stone.
    void viewStone(const QString& englishName);

public Q_SLOTS:
    void BtnSearchClick();
    void N1Click();

private:
    void buildWindow();
    void placeSearchBar(bool chinese);
    void setColumnWidths();
    QString textOf(const QString& key, const QString& fallback) const;
    DictionarySearch::Criteria criteria() const;
    void ButtonClick(QPushButton* button);
    void UpdatePageButtons();
    void showPosition();
    void CardView_SearchCellClick(const QModelIndex& index);
    void CardView_SearchMouseDown(const QPoint& position);

    DictionarySearch m_search;
    ClientDataSet* m_rows = nullptr; // the rows shown
    DictionaryGridModel* m_model = nullptr;
    QTimer* m_typingTimer = nullptr;
};
