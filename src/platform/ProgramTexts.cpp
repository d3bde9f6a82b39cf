#include "platform/ProgramTexts.h"

#include "platform/LanguageManager.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QHash>
#include <QMutex>

namespace {

struct Texts
{
    QMutex lock;
    bool loaded = false;
    int language = LanguageManager::English;
    QHash<QString, QString> chosen;  // keys lower-cased
    QHash<QString, QString> english; // the fallback
};

Texts& texts()
{
    static Texts t;
    return t;
}

// The file in the program folder; for English, the copy built into the
// library when the folder has none.
QHash<QString, QString> read(const char* file, bool english)
{
    QFile f(ProgramFolder::file(QString::fromLatin1(file) + QStringLiteral(".txt")));
    if (!f.open(QIODevice::ReadOnly)) {
        if (!english)
            return {};
        f.setFileName(QStringLiteral(":/texts/Messages.txt"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
    }
    return LanguageManager::parse(f.readAll());
}

// Caller holds the lock.
void load(Texts& t, int languageIndex)
{
    t.language = languageIndex == LanguageManager::Chinese ? LanguageManager::Chinese : LanguageManager::English;
    t.english = read(ProgramTexts::EnglishFile, true);
    t.chosen = t.language == LanguageManager::Chinese ? read(ProgramTexts::ChineseFile, false) : t.english;
    t.loaded = true;
}

} // namespace

namespace ProgramTexts {

void setLanguage(int languageIndex)
{
    Texts& t = texts();
    const QMutexLocker locker(&t.lock);
    load(t, languageIndex);
}

int language()
{
    Texts& t = texts();
    const QMutexLocker locker(&t.lock);
    return t.language;
}

QString text(const QString& key)
{
    Texts& t = texts();
    const QMutexLocker locker(&t.lock);
    if (!t.loaded)
        load(t, t.language);
    const QString lower = key.toLower();
    auto it = t.chosen.constFind(lower);
    if (it != t.chosen.constEnd() && !it->isEmpty())
        return *it;
    it = t.english.constFind(lower);
    if (it != t.english.constEnd() && !it->isEmpty())
        return *it;
    return key;
}

} // namespace ProgramTexts
