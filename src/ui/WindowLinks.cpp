#include "ui/WindowLinks.h"

WindowLinks& WindowLinks::instance()
{
    static WindowLinks links;
    return links;
}

void WindowLinks::requestProduct(QWidget* parent, ClientDataSet* stones, bool online) const
{
    if (openProduct)
        openProduct(parent, stones, online);
}

void WindowLinks::requestRecommendByEmail(QWidget* parent, const QString& materialId, const QPixmap& picture) const
{
    if (openRecommendByEmail)
        openRecommendByEmail(parent, materialId, picture);
}

void WindowLinks::requestStoneDataDownload(QProgressBar* bar)
{
    if (!startStoneDataDownload)
        return;
    // One download at a time: the link stays away until its finish has run.
    setStoneDataState(m_stoneDataOffered, true);
    startStoneDataDownload(bar);
}

void WindowLinks::setStoneDataOffered(bool offered)
{
    setStoneDataState(offered, m_stoneDataDownloading);
}

void WindowLinks::stoneDataDownloadEnded()
{
    setStoneDataState(m_stoneDataOffered, false);
}

void WindowLinks::setStoneDataState(bool offered, bool downloading)
{
    const bool before = isStoneDataLinkShown();
    m_stoneDataOffered = offered;
    m_stoneDataDownloading = downloading;
    if (isStoneDataLinkShown() != before)
        Q_EMIT stoneDataLinkChanged(isStoneDataLinkShown());
}

bool WindowLinks::requestCloseCatalogue() const
{
    return closeCatalogue ? closeCatalogue() : false;
}

void WindowLinks::requestShowCatalogue() const
{
    if (showCatalogue)
        showCatalogue();
}

void WindowLinks::requestCompare(QWidget* parent, const QVector<qint64>& materialIds) const
{
    if (openCompare)
        openCompare(parent, materialIds);
}

void WindowLinks::requestContactUs() const
{
    if (openContactUs)
        openContactUs();
}

void WindowLinks::clear()
{
    openProduct = nullptr;
    openRecommendByEmail = nullptr;
    openCompare = nullptr;
    startStoneDataDownload = nullptr;
    closeCatalogue = nullptr;
    showCatalogue = nullptr;
    openContactUs = nullptr;
    mainWindow = nullptr;
    setStoneDataState(false, false);
}
