// The picture decoding path of the picture library: a downloaded picture file
// becomes the JPEG of a picture column. Every input is stored as a .jpg file
// and decoded the way the picture sets read their files.

#include "FuzzSupport.h"

#include "imbrel/ImageUtil.h"
#include "platform/Exception.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

namespace {
QString picturePath()
{
    static QTemporaryDir dir;
    return dir.path() + QStringLiteral("/picture.jpg");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(picturePath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(Fuzz::bytes(data, size)) != qint64(size))
            qFatal("cannot write the picture file");
    }
    try {
        const std::optional<JpegPicture> picture = ImageUtil::ChangeToJpg(picturePath());
        if (!picture || picture->isEmpty())
            qFatal("a decoded picture gave no JPEG");
    } catch (const Exception&) {
    }
    return 0;
}
