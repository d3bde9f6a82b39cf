#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class CardView;
class ClientDataSet;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Shows a dataset page by page in a card view. The pager keeps its own copy
// of the whole source (Cds, whose current record follows the focused card
// once a page has settled) and copies one page at a time into the shown page
// that the card view is bound to. A source too large to copy is paged
// instead (the Source overload of init): then Cds holds only the shown page's
// records, read from the source when the page is shown, and its current
// record is still the focused card's. Every freshly shown page is handed to the
// picture-set library, which fills its picture fields in the background and
// reports through the page-settled flag when the pictures are complete.
//
// Navigation controls are found on a panel by their "Tag" property:
// push buttons 0 first, 1 prior, 2 next, 3 last, 4 go; line edits 0 position
// indicator, 1 page-number entry.
class SetViewPage final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SetViewPage)

public:
    // The picture-set call made for every page: shown page, picture fields,
    // progress bar, online flag, page-settled flag. Tests replace it.
    using PictureSetter = std::function<void(ClientDataSet* page, const QString& picUrlField, QProgressBar* bar,
                                             bool online, bool* settled)>;

    // Records read a page at a time: how many there are, and a run of them.
    class Source
    {
    public:
        virtual ~Source() = default;
        virtual int count() = 0;
        // The count when it is known at once. A source that counts in the
        // background returns -1 and calls counted later, on context's thread
        // (never once the source is gone); the pager shows the first page
        // meanwhile, with the total "counting…". The default counts at once.
        virtual int startCount(QObject* context, std::function<void(int)> counted)
        {
            Q_UNUSED(context)
            Q_UNUSED(counted)
            return count();
        }
        // Fills page with up to n records from the first-th (from 0), all with
        // the same fields, in the source's order; raises on failure.
        virtual void readPage(ClientDataSet& page, int first, int n) = 0;
    };

    explicit SetViewPage(QObject* owner);
    ~SetViewPage() override;

    void init(CardView* View, ClientDataSet* CauseCds, int PerPageItemCount, const QString& ShowFieldsList,
              const QString& PicUrlField, QWidget* ControlPanel, QProgressBar* Bar, const QString& HtmlField,
              bool OnLine, int HandPointRowIndex, const QString& ShowDateField, QPushButton* PriorButton = nullptr,
              QPushButton* NextButton = nullptr);
    // The same over a paged source, counted once here.
    void init(CardView* View, std::unique_ptr<Source> source, int PerPageItemCount, const QString& ShowFieldsList,
              const QString& PicUrlField, QWidget* ControlPanel, QProgressBar* Bar, const QString& HtmlField,
              bool OnLine, int HandPointRowIndex, const QString& ShowDateField);
    // Until the next init(): no source, nothing shown, no page to turn to,
    // and the indicator reading "counting…" (a search that waits for what
    // can answer it). isCounting() is true meanwhile.
    void showWaiting(CardView* View, QWidget* ControlPanel);
    void ViewSet();
    void Refresh();

    ClientDataSet* Cds() const { return ACds; }
    // Moves Cds to the record of card `card` (from 0) of the shown page, also
    // before the page has settled: a click names its card, whatever the focus
    // mirror has seen so far. False (Cds unmoved) when there is no such card.
    bool selectCard(int card);
    ClientDataSet* showCds() const { return AShowCds; }
    // All records, shown or not (with a paged source, its count; while it is
    // being counted, the records of the first page).
    int recordCount() const;
    // Whether a paged source is still being counted.
    bool isCounting() const { return m_counting; }
    // The paged source, or null when the pager holds a copy of the records.
    Source* source() const { return m_source.get(); }

    int APageIndex = 0;
    int APageCount = 0;
    int APerPageItemCount = 0;
    bool ACanFocusedEvent = false;

    static void setPictureSetter(PictureSetter setter); // empty = the picture library's PicCdsSet
    static int tagOf(const QObject* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What both ways of init share; records: all records, for the page count.
    void bindCommon(CardView* View, int records, int PerPageItemCount, const QString& ShowFieldsList,
                    const QString& PicUrlField, QWidget* ControlPanel, QProgressBar* Bar, const QString& HtmlField,
                    bool OnLine, int HandPointRowIndex, const QString& ShowDateField);
    int position() const;          // record number of Cds's current record among all records
    void moveTo(int recordNumber); // makes that record (from 1, among all) Cds's current one
    bool loadPage(int n);
    bool copyPage(int n);
    void buildRows();
    void updateButtons();
    void bindControls(QWidget* panel);
    void installHandlers();
    void buttonClicked(QPushButton* button);
    bool pageEntryEnter();
    void focusChanged();
    void afterDelete();
    void mouseMoved(const QPoint& pos);
    void setIndicator(const QString& text);
    // The indicator's "record/total", the total "counting…" while it is counted.
    void showPosition(int record);
    void countArrived(int generation, int count);
    int pageCountOf(int records) const; // pages of APerPageItemCount records

    QPointer<CardView> ACardView;
    ClientDataSet* ACds = nullptr;
    ClientDataSet* AShowCds = nullptr;
    std::unique_ptr<Source> m_source;
    int m_sourceCount = 0;
    int m_base = 0;            // records before Cds's first one (a paged source's shown page)
    bool m_counting = false;   // the paged source's count is on its way
    int m_countGeneration = 0; // which source a count that arrives is for
    QString APicUrlField;
    QString AShowFieldStr;
    QPointer<QProgressBar> ABar;
    QPointer<QLineEdit> AShowPageCountEdit;
    QPointer<QLineEdit> APageIndexEdit;
    QString AHtmlField;
    bool AOnLine = true;
    int AClickIndex = -1;
    QString AShowDateField;
    QPointer<QPushButton> APriorPageButton;
    QPointer<QPushButton> AFristPageButton;
    QPointer<QPushButton> ANextPageButton;
    QPointer<QPushButton> ALastPageButton;
    QPointer<QPushButton> AGoPageButton;

    QList<QMetaObject::Connection> m_connections;
    // The entry the key filter watches, compared by address only: events
    // arrive while it is being destroyed, when it is no longer a QLineEdit.
    const QObject* m_filteredEdit = nullptr;
};
