#include "app/FeatureLinks.h"

#include "catalogue/TfrmCompare.h"
#include "catalogue/TproductForm.h"
#include "member/Tfrmsender_Email.h"
#include "platform/Exception.h"
#include "ui/MessageBox.h"
#include "ui/WindowLinks.h"
#include "update/TStoneDownLoadThread.h"

#include <QPixmap>

void connectFeatureLinks()
{
    WindowLinks& links = WindowLinks::instance();
    links.openProduct = [](QWidget* parent, ClientDataSet* stones, bool online) {
        auto* product = new TproductForm(parent);
        try {
            product->init(stones, online);
        } catch (const Exception& e) {
            product->deleteLater();
            MessageBox::error(parent, e.message());
            return;
        }
        // Modal without a nested event loop: the window it opened over stays safe to close.
        product->setWindowModality(Qt::ApplicationModal);
        product->show();
    };
    links.openRecommendByEmail = [](QWidget* parent, const QString& materialId, const QPixmap& picture) {
        auto* window = new Tfrmsender_Email(parent);
        window->ps_MaterialID = materialId;
        window->setPicture(picture);
        window->exec(); // frees itself when closed
    };
    links.openCompare = [](QWidget* parent, const QVector<qint64>& materialIds) {
        TfrmCompare::open(parent, materialIds);
    };
    links.startStoneDataDownload = [](QProgressBar* bar) { StartStoneDataDownload(bar); };
}
