#pragma once

#include "fairs/ICalendarWriter.h"
#include "imbrel/TPicSetType.h"
#include "services/RGetImage.h"
#include "services/RGetMainData.h"
#include "ui/CommonMethod.h"
#include "ui/TfrmInherit.h"

#include <QHash>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QVector>

#include <memory>

class CardRow;
class CardView;
class ClientDataSet;
class QComboBox;
class QGroupBox;

class QLineEdit;
class QMenu;
class QPushButton;
class WebLabel;

// The stone fairs: exhibitor search with the commended fairs, fair reports,
// fairs by month of this year and the next, fairs by country, the hot fairs
// and the recent fairs as cards with their countdown. The country lists come
// from the stone database; the fair lists from the stone fair service,
// fetched once per window in the background. Every click opens a portal page
// through the web-login link; a recent fair can be saved to the user's
// calendar.
class TfrmStoneFairs final : public TfrmInherit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmStoneFairs)

public:
    explicit TfrmStoneFairs(QWidget* parent = nullptr);
    ~TfrmStoneFairs() override;

    // The five lists as the stone fair service delivered them; any may be null.
    struct FairLists
    {
        ClientDataSet* allFairs = nullptr;
        ClientDataSet* commendedFairs = nullptr;
        ClientDataSet* reports = nullptr;
        ClientDataSet* recentFairs = nullptr;
        ClientDataSet* hotFairs = nullptr;
    };
    // Fills the service-fed parts; what the worker's completion runs.
    void FillFromLists(const FairLists& lists);

    RGetMainData* worker() const { return m_worker; }
    int pictureLoadsRunning() const; // hot-fair pictures and flags still being fetched
    const QVector<FairEvent>& recentFairEvents() const { return m_events; }

    // Saves one recent fair (row of RecentStoneFairCds) / every upcoming one.
    void AddFairToCalendar(int record);
    void AddUpcomingFairsToCalendar();

    // Data.
    std::unique_ptr<ClientDataSet> FairCds;
    std::unique_ptr<ClientDataSet> RecentStoneFairCds;

    // Components.
    QGroupBox* sPanel24 = nullptr;
    QComboBox* FairBox = nullptr;
    QComboBox* FairCountryBox = nullptr;
    QLineEdit* sComboBox6 = nullptr;
    QPushButton* sBitBtn3 = nullptr;
    QPushButton* BtnExit = nullptr;
    QList<WebLabel*> commendedLabels; // sWebLabel47 .. sWebLabel56, Tag 0 .. 9
    QGroupBox* sPanel28 = nullptr;
    QList<WebLabel*> reportLabels; // sWebLabel57 .. sWebLabel60, Tag 0 .. 3
    QGroupBox* sPanelThisYear = nullptr;
    QGroupBox* sPanelNextYear = nullptr;
    QList<QPushButton*> thisYearButtons; // sBitBtn16 .. sBitBtn27, Tag = month
    QList<QPushButton*> nextYearButtons; // sBitBtn4 .. sBitBtn15
    WebLabel* sWebLabel65 = nullptr;
    WebLabel* sWebLabel66 = nullptr;
    QGroupBox* SpFairCountry = nullptr;
    QList<QLabel*> countryFlags;    // FlagImage<Tag>
    QList<WebLabel*> countryLabels; // CountryLabel<Tag>
    QList<QGroupBox*> hotPanels;    // sPanel46, 47, 49, 48, 53, 52 in filling order
    CardView* FairView = nullptr;
    QPushButton* BtnAllFairsToCalendar = nullptr;
    QLabel* info_panel = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildComponents();
    QGroupBox* buildHotPanel(const QString& name);
    void FormCreate();
    void FormShow();
    void FormClose();
    void FillCountryLists();
    void FillFromWorker();
    void FillHotFairPanel(QGroupBox* panel, ClientDataSet& hotFairs, int row);
    void showListsNotReached();
    void ShowRecentFairs();
    void buildCardRows();
    void loadPicture(QLabel* image, const QString& url, const QString& folder, const QString& fileName);
    void startPictureLoads();
    void openAddress(const QString& url);
    CommonMethod::AddressTexts addressTexts() const;
    void openTarget(const QString& target);

    void FairCountryClick(int tag);
    void FairViewCellClick(int record, int rowIndex);
    void FairViewContextMenu(const QPoint& pos);
    void HotWebChick(QGroupBox* panel);
    void sBitBtn3Click();
    void BtnExitClick();
    void TimeButcheck(int month);
    void SecTimeBtnCleck(int month);
    void commendedClick(WebLabel* label);
    void reportClick(WebLabel* label);
    void saveCalendar(const QVector<FairEvent>& events, const QString& suggestedName);

    QPointer<RGetMainData> m_worker;
    struct PendingLoad
    {
        QPointer<QLabel> image;
        QString url;
        QString folder;
        QString fileName;
    };
    QVector<PendingLoad> m_pendingLoads;
    QList<QPointer<RGetImage>> m_pictureLoads;
    QPointer<TPicSetType> m_picSet;         // the picture set this window started
    QVector<FairEvent> m_events;            // one per row of RecentStoneFairCds
    QHash<QString, QString> m_countryNames; // country id -> name in the language of the run
    CardRow* m_calendarRow = nullptr;
    enum class Lists
    {
        Loading,    // asked for, not answered yet
        Shown,      // at least one list arrived
        NotReached, // offline, or not one call answered
    };
    Lists m_lists = Lists::Loading;
    bool m_recentFairsArrived = false; // the calendar's source
    bool m_shownOnce = false;
    bool m_closed = false;
};
