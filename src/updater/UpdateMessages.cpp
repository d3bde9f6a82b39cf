/*
 * Builds each text for the updater's label. English texts are built in. Chinese texts are looked
 * up by key through the translator and joined around the numbers and names they carry. ready and
 * dataFilesOnly use the translator in both languages, and key gives an empty string when there is
 * no translator.
 */
#include "updater/UpdateMessages.h"

#include "platform/LanguageManager.h"

UpdateMessages::UpdateMessages(int languageIndex, const LanguageManager* translator)
    : m_language(languageIndex), m_translator(translator)
{
}

QString UpdateMessages::key(const char* name) const
{
    // Without a translator the lookup is empty, so a Chinese message then shows only its numbers
    // and names.
    return m_translator ? m_translator->translate(QString::fromLatin1(name)) : QString();
}

QString UpdateMessages::ready() const
{
    // From the language file in both languages; the built-in English covers a missing file.
    const QString text = key("Anewversionisready");
    // In English an empty lookup falls back to the built-in text below; in Chinese the empty text
    // is returned as it is.
    if (!text.isEmpty() || chinese())
        return text;
    return QStringLiteral("A new version of Varnelle is ready. Click \"Update immediately\" to download and install "
                          "it now, or \"Do it later\" to go back to Varnelle.");
}

QString UpdateMessages::upToDate() const
{
    return chinese() ? key("Thesoftwareisthelatestversioncurrently")
                     : QStringLiteral("The software is the latest version currently...");
}

QString UpdateMessages::downloading(int total, int n) const
{
    if (chinese())
        return key("Total") + QString::number(total) + key("filesneedtobedownloaded") + QString::number(n) +
               key("nowisdownloading");
    // Example: total 3 and n 2 give "Total3files need to be downloaded, now is downloading the2",
    // with no blanks around the numbers.
    return QStringLiteral("Total") + QString::number(total) +
           QStringLiteral("files need to be downloaded, now is downloading the") + QString::number(n);
}

QString UpdateMessages::unzipping(const QString& file) const
{
    if (chinese())
        return key("Unzippingthefile") + file + key("pleasewait");
    return QStringLiteral("Unzipping the file[") + file + QStringLiteral("], please wait ...");
}

QString UpdateMessages::installing() const
{
    return chinese() ? key("Thesoftwareisbeingupgradedpleasewait")
                     : QStringLiteral("The software is being upgraded, please wait ...");
}

QString UpdateMessages::failed(const QString& reason) const
{
    const QString text = chinese() ? key("Thesoftwareupdatesfailspleasetryagain")
                                   : QStringLiteral("The software updates fails, please try again");
    // An empty reason leaves only the first line, with no trailing newline.
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

QString UpdateMessages::packageManaged() const
{
    return chinese() ? key("Thesoftwareisupdatedbythesystemspackagetool")
                     : QStringLiteral("This installation is updated by the system's package tool; "
                                      "nothing was changed.");
}

QString UpdateMessages::succeeded() const
{
    return chinese() ? key("Thesoftwareupdatessuccessfully")
                     : QStringLiteral("The software updates successfully, it will restart later");
}

QString UpdateMessages::dataFilesOnly(const QStringList& refusedFiles) const
{
    // From the language file in both languages; the names follow as they are.
    return key("Onlythedatafileswereupdated") + refusedFiles.join(QStringLiteral(", "));
}
