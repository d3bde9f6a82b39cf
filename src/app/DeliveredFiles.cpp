#include "app/DeliveredFiles.h"

#include <QDir>
#include <QFile>

namespace DeliveredFiles {

const QVector<Target>& targets()
{
    static const QVector<Target> table{
        {QStringLiteral("Mui/2052"),
         {QStringLiteral("ChineseEnglish.txt"), QStringLiteral("ChineseToEnglish.png"),
          QStringLiteral("ContactChs.png"), QStringLiteral("ContectSupplier.png"), QStringLiteral("Brisova.txt")}},
        {QStringLiteral("Mui/1033"),
         {QStringLiteral("EnChangpass.txt"), QStringLiteral("EnContactUs.txt"), QStringLiteral("EnJoin Us.txt"),
          QStringLiteral("EnLogin.txt"), QStringLiteral("Enmodify company.txt"), QStringLiteral("EnNaturalStones.txt"),
          QStringLiteral("EnNeeds.txt"), QStringLiteral("EnProductInfo.txt"), QStringLiteral("Enrequest.txt"),
          QStringLiteral("EnSendEmail.txt"), QStringLiteral("EnBrisova.txt")}},
        {QStringLiteral("icon"),
         {QStringLiteral("admainCn.gif"), QStringLiteral("admainEn.gif"), QStringLiteral("ContectUsChs.bmp"),
          QStringLiteral("ContectUs.bmp")}},
    };
    return table;
}

void MoveUpdatedFiles(const QString& programFolder)
{
    const QDir root(programFolder);
    for (const Target& target : targets()) {
        for (const QString& name : target.files) {
            const QString source = root.filePath(name);
            if (!QFile::exists(source))
                continue;
            root.mkpath(target.folder);
            const QString destination = root.filePath(target.folder + QLatin1Char('/') + name);
            if (QFile::exists(destination) && !QFile::remove(destination))
                continue;
            if (QFile::copy(source, destination))
                QFile::remove(source);
        }
    }
}

} // namespace DeliveredFiles
