// Build tool: writes the program's no-photo pictures, picture/Nophoto.jpg and
// country/Nophoto.jpg, below the program folder given as the argument.
#include "imbrel/ImageUtil.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-nophoto-pictures PROGRAM_FOLDER\n");
        return 2;
    }
    const QByteArray picture = ImageUtil::BuiltInNoPhoto().data;
    for (const char* folder : {"picture", "country"}) {
        const QString dir = QString::fromLocal8Bit(argv[1]) + QLatin1Char('/') + QLatin1String(folder);
        QDir().mkpath(dir);
        QSaveFile file(dir + QStringLiteral("/Nophoto.jpg"));
        if (!file.open(QIODevice::WriteOnly) || file.write(picture) != picture.size() || !file.commit()) {
            std::fprintf(stderr, "cannot write %s/Nophoto.jpg\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
