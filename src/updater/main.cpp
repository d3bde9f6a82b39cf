// The updater `update`: its whole start is UpdaterStartup::run.
#include "updater/UpdaterStartup.h"

int main(int argc, char* argv[])
{
    return UpdaterStartup::run(argc, argv);
}
