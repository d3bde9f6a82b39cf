#include "services/RGetImage.h"

#include "services/ServicesLog.h"

#ifdef VARNELLE_HAVE_IMBREL
#include "imbrel/Imbrel.h"
#endif

#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMutex>
#include <QMutexLocker>
#include <QPixmap>

namespace {
QMutex g_saverMutex;
RGetImage::ImageSaver g_saver;

RGetImage::ImageSaver currentSaver()
{
    QMutexLocker lock(&g_saverMutex);
    return g_saver;
}
} // namespace

RGetImage::RGetImage(QLabel* img, const QString& Url, const QString& Imgfile, const QString& PictureName,
                     QObject* parent)
    : ServiceWorker(parent), Aimg(img), AUrl(Url), AimgPath(Imgfile), APictureName(PictureName)
{
    start();
}

RGetImage::~RGetImage()
{
    wait();
}

void RGetImage::setImageSaver(ImageSaver saver)
{
    QMutexLocker lock(&g_saverMutex);
    g_saver = std::move(saver);
}

void RGetImage::run()
{
    const QString file = AimgPath + APictureName;
    if (stopRequested() && !QFileInfo::exists(file))
        return;
    try {
        if (const ImageSaver saver = currentSaver()) {
            saver(AUrl, AimgPath, APictureName);
        } else {
#ifdef VARNELLE_HAVE_IMBREL
            SaveImageLimits limits;
            limits.cancel = stopFlag();
            SaveImage(AUrl, AimgPath, APictureName, limits);
#else
            qCWarning(lcServices) << "RGetImage: no picture library; showing local files only";
#endif
        }
    } catch (const std::exception& e) {
        // A failed download shows nothing new; no message.
        qCDebug(lcServices).noquote() << "RGetImage:" << AUrl << QString::fromUtf8(e.what());
    }
    if (stopRequested())
        return;
    // The worker object lives on the main thread: the call runs there, and
    // the worker waits for it.
    QMetaObject::invokeMethod(
        this,
        [this, file] {
            if (Aimg)
                LoadPictureFile(Aimg, file);
        },
        Qt::BlockingQueuedConnection);
}

bool LoadPictureFile(QLabel* img, const QString& fileName)
{
    if (!img || !QFileInfo::exists(fileName))
        return false;
    const QByteArray format =
        fileName.right(3).toLower() == QLatin1String("jpg") ? QByteArrayLiteral("jpeg") : QByteArrayLiteral("gif");
    QImageReader reader(fileName, format);
    QImage image = reader.read();
    if (image.isNull()) {
        // Not what the name says: let the reader recognise the format itself.
        QImageReader guess(fileName);
        guess.setDecideFormatFromContent(true);
        image = guess.read();
        if (image.isNull())
            return false;
    }
    img->setPixmap(QPixmap::fromImage(image));
    return true;
}
