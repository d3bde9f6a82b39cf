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

void WindowLinks::requestStoneDataDownload(QProgressBar* bar) const
{
    if (startStoneDataDownload)
        startStoneDataDownload(bar);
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

void WindowLinks::requestContactUs() const
{
    if (openContactUs)
        openContactUs();
}

void WindowLinks::clear()
{
    openProduct = nullptr;
    openRecommendByEmail = nullptr;
    startStoneDataDownload = nullptr;
    closeCatalogue = nullptr;
    showCatalogue = nullptr;
    openContactUs = nullptr;
    mainWindow = nullptr;
}
