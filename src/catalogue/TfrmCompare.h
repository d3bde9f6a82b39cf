#pragma once

#include "catalogue/CompareTable.h"
#include "platform/LanguageManager.h"

#include <QPixmap>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <memory>
#include <vector>

class ClientDataSet;
class PortalCall;
class QChartView;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPushButton;
class QSplitter;
class QTableWidget;

// Two to four stones side by side: picture, names, category, colour, country,
// usage, the four test values with their fitness, the portal's supplier,
// price list and buying lead counts, the verdicts of the stones' standards,
// and below a chart of the test values against the published minimum. Rows
// whose stones differ are highlighted. The table's content is CompareTable's;
// the window only shows it.
//
// The portal counts are asked in the background, one call per stone and list,
// all at once; each cell is filled as its answer arrives. Closing the window
// cancels them, and nothing of a late answer reaches the window.
class TfrmCompare final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmCompare)

public:
    explicit TfrmCompare(QWidget* parent = nullptr);
    ~TfrmCompare() override;

    // What a "Compare" button does: the ticked stones, else the compare list,
    // checked (two to four) and read from the catalogue, then the window over
    // parent. The user is told why when nothing opens. Returns the window.
    static TfrmCompare* open(QWidget* parent, const QVector<qint64>& ticked);

    // Shows these stones (the current record of each); the portal is asked at once.
    void init(std::vector<std::unique_ptr<ClientDataSet>> stones);
    // Adds one stone as the last column, unless there are four already (the user is told).
    bool addColumn(std::unique_ptr<ClientDataSet> stone);

    const CompareTable& table() const { return *m_table; }
    // Portal calls of this window not yet answered.
    int pendingCalls() const;
    QString translate(const QString& key) const { return lmCompare.translate(key); }

    // Handlers, callable from tests.
    void btnSaveAllClick();
    void btnCopyClick();
    // Ranks the catalogue against the first column's stone and lists the best substitutes.
    void btnSubstituteClick();
    void btnOpenSubstituteClick(); // the chosen substitute's product window
    void btnAddSubstituteClick();  // the chosen substitute as one more column
    QVector<qint64> substitutes() const { return m_substitutes; }

    // Components.
    QTableWidget* grdCompare = nullptr;
    QChartView* chtTests = nullptr;
    QPushButton* btnSaveAll = nullptr;
    QPushButton* btnCopy = nullptr;
    QGroupBox* grpSubstitutes = nullptr;
    QPushButton* btnSubstitute = nullptr;
    QCheckBox* chkSameStandard = nullptr;
    QListWidget* lstSubstitutes = nullptr;
    QPushButton* btnOpenSubstitute = nullptr;
    QPushButton* btnAddSubstitute = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildWindow();
    void makeTable(); // the table from m_stones, keeping the counts already known
    void fillTable();
    void fillRow(CompareTable::Row row);
    void fillChart();
    void showPicture(int column);
    void fitRows(); // each row as high as its texts, the verdicts at most three lines
    static QImage pictureAtCellSize(const QString& file);
    const QPixmap& noPhoto();
    void askPortal(int column);
    void countArrived(qint64 materialId, CompareTable::PortalList list, PortalCount count);
    void cancelCalls();
    qint64 chosenSubstitute(); // tells the user when none is chosen; 0 then

    std::vector<std::unique_ptr<ClientDataSet>> m_stones; // one record each, in column order
    std::unique_ptr<CompareTable> m_table;
    QVector<QPointer<PortalCall>> m_calls;
    QVector<qint64> m_substitutes; // as listed
    QPixmap m_noPhoto;
    QVector<QMetaObject::Connection> m_flagArrivals;
    LanguageManager lmCompare;
};
