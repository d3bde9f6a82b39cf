#pragma once

#include "catalogue/TfrmNaturalStones.h"
#include "platform/LanguageManager.h"

#include <QMainWindow>
#include <QPointer>
#include <QSize>

class CountryFlagFetch;
class Outbox;
class TfrmOutbox;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTimer;
class QToolButton;
class StatusPane;
class TfrmInherit;
class TfrmNaturalStones;

// The program's only top-level window: the tool bar of picture buttons, the
// host panel that shows one hosted window at a time, and the status bar with
// the network and login state, a clock, the version pane and the program-wide
// progress bar. Closing it ends the program.
class TfrmTamsker final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmTamsker)

public:
    // The size the window opens at, and its least size.
    static constexpr QSize DefaultSize{965, 688};

    explicit TfrmTamsker(QWidget* parent = nullptr);
    ~TfrmTamsker() override;

    QString ls_cn_en; // "cn" in Chinese, "en" in English

    // Win_Flag says what opens after a successful login: 0 nothing, 1 the contact-us window.
    void open_Login(int Win_Flag, const QString& value = {}, const QString& StoneName = {}, const QString& other1 = {},
                    const QString& other2 = {});
    void open_ContactUs();
    // Shows the natural stones catalogue as its tool button does (the stone data update reopens it).
    void showNaturalStones() { sbVarnelleClick(); }

    QString translate(const QString& key) const { return lmBrisovaManager.translate(key); }

    // Components other windows reach.
    QProgressBar* RzProgressStatus1 = nullptr;
    StatusPane* rzstspnversion = nullptr;
    // How many messages wait for the portal; hidden while none does. A click opens the outbox window.
    StatusPane* rzstspnOutbox = nullptr;
    QLabel* rzstspnNetwork = nullptr;
    QToolButton* BtnLogin = nullptr;
    QToolButton* BtnMyStones = nullptr;
    QToolButton* BtnMySuppliers = nullptr;
    QToolButton* Btncomplaints = nullptr;
    QWidget* mainPanel = nullptr;

    // The hosted windows; each is created on first use and clears itself when closed.
    QPointer<TfrmNaturalStones> frmNaturalStones;
    QPointer<TfrmInherit> frmStoneFairs;
    QPointer<TfrmInherit> frmMyStones;
    QPointer<TfrmInherit> frmMySuppliers;
    QPointer<TfrmInherit> frmChineseEnglish;

    // The background fetch of the missing country flags, started with the
    // window and ended with it.
    CountryFlagFetch* flagFetch() const { return m_flagFetch; }
    // The program's outbox, made with the window; it sends at the first show.
    Outbox* outbox() const { return m_outbox; }
    // Opens the window of the waiting messages (the outbox pane's click).
    void openOutbox();

protected:
    void showEvent(QShowEvent* event) override;

private:
    CountryFlagFetch* m_flagFetch = nullptr;
    Outbox* m_outbox = nullptr;
    QPointer<TfrmOutbox> m_outboxWindow;

    void connectWindowLinks();
    void buildToolBar();
    void buildStatusBar();
    void LoadChineseGlyphs();
    void onShowFirstTime();
    void startUpdateThreads();
    void showHosted(QPointer<TfrmInherit>& window, const QString& objectName, const QString& englishFile,
                    const QString& chineseFile, bool parentEveryTime);
    void versionPaneHovered();
    void versionPaneClicked();
    void updateClock();
    void updateOutboxPane();

    void sbVarnelleClick();
    void sbFairClick();
    void BtnMyStonesClick();
    void BtnMySuppliersClick();
    void BtnChineseToEnglishClick();
    void BtncomplaintsClick();
    void BtnLoginClick();
    void BtnContactClick();
    void sbHelpClick();

    LanguageManager lmBrisovaManager;
    QWidget* sPanel1 = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* sbVarnelle = nullptr;
    QToolButton* BtnChineseToEnglish = nullptr;
    QToolButton* sbFair = nullptr;
    QToolButton* BtnContact = nullptr;
    QToolButton* sbHelp = nullptr;
    QStatusBar* RzStatusBar1 = nullptr;
    QLabel* RzClockStatus1 = nullptr;
    QTimer* m_clockTimer = nullptr;
    bool m_shown = false;
    // The search of a catalogue window closed through WindowLinks (the stone
    // data update), shown again by the next one.
    TfrmNaturalStones::ShownSearch m_closedCatalogueSearch;
};

// The one main window; cleared when it is destroyed.
extern QPointer<TfrmTamsker> frmTamsker;
