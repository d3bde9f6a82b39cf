// Imports a favourites file into My Stones of the program folder given as the
// first argument, printing "saving" when the checked rows start to be
// written and "done <added>" once they are, so that a test can kill it in
// between (see TestFavouritesFiles).
#include "favourites/FavouritesImport.h"
#include "platform/Exception.h"
#include "platform/ProgramFolder.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: favourites_import_child <program folder> <file>\n");
        return 2;
    }
    ProgramFolder::setOverride(QString::fromLocal8Bit(argv[1]));
    try {
        const FavouritesImport::Result result = FavouritesImport::runFile(
            FavouritesTable::stones(), QString::fromLocal8Bit(argv[2]), [](FavouritesImport::Stage stage) {
                if (stage == FavouritesImport::Stage::Saving) {
                    std::printf("saving\n");
                    std::fflush(stdout);
                }
            });
        std::printf("done %d\n", result.added);
        std::fflush(stdout);
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
