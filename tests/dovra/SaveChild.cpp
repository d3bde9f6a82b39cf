// Saves batches of stones into the user database of the program folder given
// as the first argument, printing "saved <n>" after each committed save, until
// it is killed. Each batch is one save, so the file must always hold a whole
// number of batches.
#include "dovra/Dovra.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dovra_save_child <program folder> <batch size>\n");
        return 2;
    }
    ProgramFolder::setOverride(QString::fromLocal8Bit(argv[1]));
    const int batch = QByteArray(argv[2]).toInt();
    const QString filler = QString(1000, QLatin1Char('x'));
    try {
        for (int saves = 1;; ++saves) {
            SetActiveDB(1);
            DataPacket none;
            GetAccessDataSetByTableName(none, "MyStone", "1=0", "*");
            std::unique_ptr<ClientDataSet> cds(GetChangeCds());
            for (int i = 0; i < batch; ++i) {
                cds->append();
                cds->setValue("MaterialID", saves * batch + i);
                cds->setValue("MaterialName", QStringLiteral("Batch %1 stone %2").arg(saves).arg(i));
                cds->setValue("intro", filler);
                cds->post();
            }
            ClientDataSet* raw = cds.get();
            SaveDataSet(raw, "MaterialID");
            std::printf("saved %d\n", saves);
            std::fflush(stdout);
        }
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
