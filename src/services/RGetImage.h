#pragma once

#include "services/ServiceWorker.h"

#include <QPointer>
#include <QString>

#include <functional>

class QLabel;

// Fetches one picture file with the picture library's SaveImage (which
// fetches nothing when the file exists) and shows it in a picture control on
// the main thread. Starts running on creation and frees itself; the control
// is never touched from the worker's thread, and a control that is gone by
// then is left alone.
class RGetImage final : public ServiceWorker
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RGetImage)

public:
    // Url: the picture's address relative to the portal's base URL; Imgfile:
    // the local folder, ending in a separator; PictureName: the file name.
    RGetImage(QLabel* img, const QString& Url, const QString& Imgfile, const QString& PictureName,
              QObject* parent = nullptr);
    ~RGetImage() override;

    // The download step (Url, SavePath, FieldName); SaveImage of the picture
    // library unless replaced. Returns true when it fetched a file.
    using ImageSaver = std::function<bool(const QString&, const QString&, const QString&)>;
    static void setImageSaver(ImageSaver saver); // empty = the picture library's SaveImage

protected:
    void run() override;

private:
    QPointer<QLabel> Aimg;
    const QString AUrl;
    const QString AimgPath;
    const QString APictureName;
};

// Loads a picture file into the control: a ".jpg" name is read as JPEG, any
// other as GIF; if that fails, the format is guessed from the file itself.
// False when the file does not exist or cannot be read; never raises. Main thread.
bool LoadPictureFile(QLabel* img, const QString& fileName);
