#include "platform/QtTranslation.h"

#include "platform/PlatformLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLoggingCategory>
#include <QPointer>
#include <QTranslator>

namespace {

QString& folderOverride()
{
    static QString f;
    return f;
}

// The one translator this program installed; the application owns it.
QPointer<QTranslator>& installed()
{
    static QPointer<QTranslator> t;
    return t;
}

} // namespace

namespace QtTranslation {

QLocale locale(int languageIndex)
{
    return languageIndex == 1 ? QLocale(QLocale::Chinese, QLocale::SimplifiedChineseScript, QLocale::China)
                              : QLocale(QLocale::English, QLocale::UnitedStates);
}

QString folder()
{
    return folderOverride().isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folderOverride();
}

void setFolderOverride(const QString& f)
{
    folderOverride() = f;
}

bool install(int languageIndex)
{
    const QLocale language = locale(languageIndex);
    QLocale::setDefault(language);
    auto* app = QCoreApplication::instance();
    if (installed()) {
        if (app)
            QCoreApplication::removeTranslator(installed());
        delete installed().data();
    }
    if (languageIndex != 1 || !app)
        return languageIndex != 1;

    auto* translator = new QTranslator(app);
    // "qtbase" holds the widgets' texts; "qt" is the meta file that names qtbase and the other modules.
    if (!translator->load(language, QStringLiteral("qtbase"), QStringLiteral("_"), folder())) {
        qCWarning(lcPlatform).noquote() << "Qt's Chinese texts were not found in" << folder()
                                        << "(package qt6-translations-l10n); Qt's dialogs stay in English";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
    return true;
}

} // namespace QtTranslation
