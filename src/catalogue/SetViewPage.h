#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class CardView;
class ClientDataSet;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Shows a dataset page by page in a card view. The pager keeps its own copy
// of the whole source (Cds, whose current record follows the focused card
// once a page has settled) and copies one page at a time into the shown page
// that the card view is bound to. Every freshly shown page is handed to the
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

    explicit SetViewPage(QObject* owner);
    ~SetViewPage() override;

    void init(CardView* View, ClientDataSet* CauseCds, int PerPageItemCount, const QString& ShowFieldsList,
              const QString& PicUrlField, QWidget* ControlPanel, QProgressBar* Bar, const QString& HtmlField,
              bool OnLine, int HandPointRowIndex, const QString& ShowDateField, QPushButton* PriorButton = nullptr,
              QPushButton* NextButton = nullptr);
    void ViewSet();
    void Refresh();

    ClientDataSet* Cds() const { return ACds; }
    // Moves Cds to the record of card `card` (from 0) of the shown page, also
    // before the page has settled: a click names its card, whatever the focus
    // mirror has seen so far. False (Cds unmoved) when there is no such card.
    bool selectCard(int card);
    ClientDataSet* showCds() const { return AShowCds; }

    int APageIndex = 0;
    int APageCount = 0;
    int APerPageItemCount = 0;
    bool ACanFocusedEvent = false;

    static void setPictureSetter(PictureSetter setter); // empty = the picture library's PicCdsSet
    static int tagOf(const QObject* control);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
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

    QPointer<CardView> ACardView;
    ClientDataSet* ACds = nullptr;
    ClientDataSet* AShowCds = nullptr;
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
