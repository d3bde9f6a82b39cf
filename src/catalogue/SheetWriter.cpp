#include "catalogue/SheetWriter.h"

#include "catalogue/CatalogueLog.h"
#include "catalogue/SheetPainter.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "services/CorvantaServiceSoap.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"
#include "ui/CommonMethod.h"

#include <QFileInfo>
#include <QPdfWriter>
#include <QSaveFile>

namespace {
constexpr int ServiceTimeoutMs = 15000;
constexpr int PictureTimeoutMs = 20000;

bool cancelled(const std::atomic_bool* cancel)
{
    return cancel && cancel->load();
}
} // namespace

namespace SheetWriter {

Result writePdf(const QString& path, const SheetPainter& painter, const std::atomic_bool* cancel,
                const std::function<void(int, int)>& progress)
{
    Result result;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.error = file.errorString();
        return result;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(SheetPainter::PictureDpi);
        writer.setCreator(QStringLiteral("Varnelle"));
        writer.setTitle(QStringLiteral("Selection sheet"));
        if (!painter.paintAll(writer, cancel, progress)) {
            result.cancelled = cancelled(cancel);
            if (!result.cancelled)
                result.error = QStringLiteral("The sheet could not be drawn.");
        }
    } // the writer finishes the document when it ends
    if (result.cancelled || !result.error.isEmpty()) {
        file.cancelWriting();
        return result;
    }
    if (!file.commit()) {
        result.error = file.errorString();
        return result;
    }
    result.written = true;
    return result;
}

void fetchSuppliers(QVector<SheetStone>& stones, const std::atomic_bool* cancel,
                    const std::function<void(int, int)>& progress)
{
    for (int i = 0; i < stones.size(); ++i) {
        if (cancelled(cancel))
            return;
        SheetStone& stone = stones[i];
        auto proxy = std::make_shared<SoapProxy>();
        proxy->setTimeoutMs(ServiceTimeoutMs);
        proxy->setCancelFlag(cancel);
        QByteArray answer;
        proxy->setOnAfterExecute([&answer](const QString&, const QByteArray& response) { answer = response; });
        try {
            const auto service = GetCorvantaServiceSoap(false, QString(), proxy);
            service->GetProductList(SuppliersPerStone, stone.nameEn, stone.countryId);
            ClientDataSet rows;
            ConvertAnswer(answer, QStringLiteral("Supplier"), rows);
            stone.suppliers.clear();
            for (rows.first(); rows.isActive() && !rows.eof() && stone.suppliers.size() < SuppliersPerStone;
                 rows.next()) {
                const QString name = rows.text(QStringLiteral("Name")).trimmed();
                if (!name.isEmpty() && !stone.suppliers.contains(name))
                    stone.suppliers << name;
            }
            stone.suppliersAsked = true;
        } catch (const Exception& e) {
            DiagnosticLog::error(lcCatalogue(), DiagnosticLog::where(u"SheetWriter", u"fetchSuppliers"), e);
            stone.suppliersAsked = false;
        }
        if (progress)
            progress(i + 1, int(stones.size()));
    }
}

int missingPictures(const QVector<SheetStone>& stones)
{
    int missing = 0;
    for (const SheetStone& stone : stones) {
        if (!stone.pictureFile.isEmpty() && !QFileInfo::exists(stone.pictureFile))
            ++missing;
    }
    return missing;
}

void fetchPictures(const QVector<SheetStone>& stones, const std::atomic_bool* cancel,
                   const std::function<void(int, int)>& progress)
{
    const int missing = missingPictures(stones);
    int done = 0;
    for (const SheetStone& stone : stones) {
        if (cancelled(cancel))
            return;
        if (stone.pictureFile.isEmpty() || QFileInfo::exists(stone.pictureFile))
            continue;
        const QFileInfo target(stone.pictureFile);
        SaveImageLimits limits;
        limits.timeoutMs = PictureTimeoutMs;
        limits.cancel = cancel;
        try {
            SaveImage(stone.pictureAddress, target.absolutePath() + QLatin1Char('/'), target.fileName(), limits);
        } catch (const std::exception& e) {
            qCWarning(lcCatalogue) << "sheet picture not fetched:" << stone.pictureAddress << e.what();
        }
        if (progress)
            progress(++done, missing);
    }
}

} // namespace SheetWriter
