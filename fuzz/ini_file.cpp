// The ini reader: the update files ("version.txt", "update.txt") and the
// remembered logins arrive as files in the program folder. Every input is
// read as a file, every section and key of it read back, then one key
// written, one deleted and one section erased (each write saves the file).

#include "FuzzSupport.h"

#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {
QString iniPath()
{
    static QTemporaryDir dir;
    return dir.path() + QStringLiteral("/fuzz.ini");
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(iniPath());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(Fuzz::bytes(data, size)) != qint64(size))
            qFatal("cannot write %s", qPrintable(iniPath()));
    }
    IniFile ini(iniPath());
    const QStringList sections = ini.sections();
    for (const QString& section : sections) {
        for (const QString& key : ini.keys(section)) {
            (void)ini.readString(section, key);
            (void)ini.readInteger(section, key, -1);
            if (!ini.keyExists(section, key))
                qFatal("a listed key is not found: [%s] %s", qPrintable(section), qPrintable(key));
        }
    }
    if (!sections.isEmpty()) {
        const QString first = sections.first();
        const QStringList keys = ini.keys(first);
        ini.writeString(first, QStringLiteral("Fuzz"), QStringLiteral("value"));
        if (ini.readString(first, QStringLiteral("Fuzz")) != QLatin1String("value"))
            qFatal("a written key does not read back");
        if (!keys.isEmpty())
            ini.deleteKey(first, keys.last());
        ini.eraseSection(sections.last());
        ini.reload();
    } else {
        ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
    }
    return 0;
}
