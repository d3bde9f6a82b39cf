#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <QWidget>

#include <functional>

class ClientDataSet;
class QPixmap;
class QProgressBar;

// What one window feature asks of another. Features never include each other
// or the main window: they call these links, and the program connects each
// link to the feature that answers when it starts (app/FeatureLinks,
// app/TfrmTamsker). A link nobody connected does nothing.
class WindowLinks final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WindowLinks)

public:
    static WindowLinks& instance();

    // Feature to feature.
    // Opens the product window of the current record of stones over parent (modal, frees itself).
    std::function<void(QWidget* parent, ClientDataSet* stones, bool online)> openProduct;
    // Opens the window that recommends a stone by e-mail (modal).
    std::function<void(QWidget* parent, const QString& materialId, const QPixmap& picture)> openRecommendByEmail;
    // Opens the compare window for these stones (MaterialIDs of ticked cards),
    // or for the stones set aside for comparison when there are none; tells
    // the user over parent when it cannot (fewer than two, more than four).
    std::function<void(QWidget* parent, const QVector<qint64>& materialIds)> openCompare;
    // Starts the stone data package download with its progress on bar; returns at once.
    std::function<void(QProgressBar* bar)> startStoneDataDownload;

    // Asked of the main window.
    // Closes the catalogue window if one is open; says whether one was.
    std::function<bool()> closeCatalogue;
    // Shows the catalogue window as its tool button does.
    std::function<void()> showCatalogue;
    // Opens the contact-us window (modal).
    std::function<void()> openContactUs;
    // Parent of messages that belong to no other window; null without a main window.
    QPointer<QWidget> mainWindow;

    // Each call does nothing when its link is not connected.
    void requestProduct(QWidget* parent, ClientDataSet* stones, bool online) const;
    void requestRecommendByEmail(QWidget* parent, const QString& materialId, const QPixmap& picture) const;
    void requestCompare(QWidget* parent, const QVector<qint64>& materialIds) const;
    void requestStoneDataDownload(QProgressBar* bar);
    bool requestCloseCatalogue() const;
    void requestShowCatalogue() const;
    void requestContactUs() const;

    // The catalogue's stone data link is shown while the portal offers a stone
    // data package (the version check tells) and no download of it runs.
    // A catalogue window opened later asks isStoneDataLinkShown().
    void setStoneDataOffered(bool offered);
    // The download's finish has run, whatever its outcome.
    void stoneDataDownloadEnded();
    bool isStoneDataLinkShown() const { return m_stoneDataOffered && !m_stoneDataDownloading; }

    // Every link back to not connected (tests start each case from here).
    void clear();

Q_SIGNALS:
    // A member logged in; userName as typed at login. offline: checked against
    // the remembered login because the portal could not be reached.
    void memberLoggedIn(const QString& userName, bool offline);
    // isStoneDataLinkShown() changed.
    void stoneDataLinkChanged(bool shown);

private:
    WindowLinks() = default;
    void setStoneDataState(bool offered, bool downloading);

    bool m_stoneDataOffered = false;
    bool m_stoneDataDownloading = false;
};
