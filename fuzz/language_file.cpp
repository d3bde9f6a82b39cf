// The language file reader: the files in Mui/ come with the program and its
// updates. Every input is parsed as a language file and applied to a small
// window of the usual controls (which sets their properties from the file).

#include "FuzzSupport.h"

#include "platform/LanguageManager.h"
#include "platform/ProgramFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>

namespace {
QString programFolder()
{
    static QTemporaryDir dir;
    return dir.path() + QLatin1Char('/');
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QApplication>();
    ProgramFolder::setOverride(programFolder());
    QDir().mkpath(programFolder() + QStringLiteral("Mui/1033"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QHash<QString, QString> entries = LanguageManager::parse(Fuzz::bytes(data, size));
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
        if (it.key() != it.key().toLower() || it.key().trimmed() != it.key() || it.key().isEmpty())
            qFatal("a key is not stored lower-case and trimmed");
    }

    // A fresh window per input: properties set by one input do not leak into the next.
    QWidget window;
    window.setObjectName(QStringLiteral("frmTamsker"));
    auto* label = new QLabel(&window);
    label->setObjectName(QStringLiteral("lblPrompt"));
    auto* button = new QPushButton(&window);
    button->setObjectName(QStringLiteral("btn_submit"));
    auto* tool = new QToolButton(&window);
    tool->setObjectName(QStringLiteral("sbHelp"));
    auto* edit = new QLineEdit(&window);
    edit->setObjectName(QStringLiteral("edtName"));
    auto* combo = new QComboBox(&window);
    combo->setObjectName(QStringLiteral("cbxCountry"));

    // The input read the way the program reads it: a file below the program folder.
    {
        QFile file(programFolder() + QStringLiteral("Mui/1033/Fuzz.txt"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(Fuzz::bytes(data, size)) != qint64(size))
            qFatal("cannot write the language file");
    }
    LanguageManager manager(QStringLiteral("Mui\\1033\\Fuzz"), QStringLiteral("Mui\\2052\\Fuzz"));
    manager.setCurrentLanguageIndex(LanguageManager::English);
    if (!manager.isLoaded())
        qFatal("the language file was not read");
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        (void)manager.translate(it.key());
    manager.translateComponents(&window);
    return 0;
}
