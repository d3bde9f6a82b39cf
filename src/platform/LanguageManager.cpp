#include "platform/LanguageManager.h"

#include "platform/PlatformLog.h"
#include "platform/ProgramFolder.h"

#include <QFile>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QObject>
#include <QRegularExpression>
#include <QVariant>

namespace {
QString resolve(const QString& file)
{
    if (file.isEmpty())
        return {};
    return ProgramFolder::file(file + QStringLiteral(".txt"));
}

// The properties a language file may set: the texts a user reads. Anything
// else (names, sizes, visibility, style sheets, ...) is the program's own.
bool isTextProperty(const QMetaProperty& property)
{
    static const char* const texts[] = {"text",  "toolTip",   "windowTitle", "placeholderText",
                                        "title", "statusTip", "whatsThis"};
    if (property.metaType().id() != QMetaType::QString)
        return false;
    for (const char* name : texts) {
        if (qstricmp(property.name(), name) == 0)
            return true;
    }
    return false;
}

QString withLineBreaks(QString text)
{
    static const QRegularExpression br(QStringLiteral("<br>"), QRegularExpression::CaseInsensitiveOption);
    text.replace(br, QStringLiteral("\n"));
    return text;
}
} // namespace

LanguageManager::LanguageManager(QString englishFile, QString chineseFile)
{
    setFiles(englishFile, chineseFile);
}

void LanguageManager::setFiles(const QString& englishFile, const QString& chineseFile)
{
    m_files[English] = englishFile;
    m_files[Chinese] = chineseFile;
    if (m_loaded)
        setCurrentLanguageIndex(m_index);
}

QString LanguageManager::fileName(int languageIndex) const
{
    return (languageIndex == Chinese) ? m_files[Chinese] : m_files[English];
}

void LanguageManager::setCurrentLanguageIndex(int index)
{
    m_index = (index == Chinese) ? Chinese : English;
    m_entries.clear();
    m_loaded = false;
    QFile file(resolve(fileName(m_index)));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_entries = parse(file.readAll());
    m_loaded = true;
}

QHash<QString, QString> LanguageManager::parse(const QByteArray& content)
{
    QHash<QString, QString> entries;
    QString text = QString::fromUtf8(content);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(QLatin1Char('#')))
            continue;
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toLower();
        if (!key.isEmpty())
            entries.insert(key, withLineBreaks(line.mid(eq + 1)));
    }
    return entries;
}

QString LanguageManager::translate(const QString& key) const
{
    return m_entries.value(key.toLower());
}

void LanguageManager::translateComponents(QObject* root) const
{
    if (!root || m_entries.isEmpty())
        return;
    const QString rootName = root->objectName().toLower();
    const QList<QObject*> children = root->findChildren<QObject*>();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        QStringList parts = it.key().split(QLatin1Char('.'));
        if (parts.size() < 2)
            continue;
        // "window.child.property" applies only inside that window (two windows
        // sharing one file may have children of the same name).
        if (parts.size() > 2) {
            if (parts.first() != rootName)
                continue;
            parts.removeFirst();
        }
        const QString name = parts.first();
        const QByteArray property = parts.mid(1).join(QLatin1Char('.')).toLatin1();
        QList<QObject*> targets;
        if (name == rootName)
            targets << root;
        for (QObject* child : children) {
            if (child->objectName().toLower() == name)
                targets << child;
        }
        for (QObject* target : std::as_const(targets)) {
            // Property names are matched without regard to case, like object names.
            const QMetaObject* meta = target->metaObject();
            for (int p = 0; p < meta->propertyCount(); ++p) {
                const QMetaProperty metaProperty = meta->property(p);
                if (QByteArray(metaProperty.name()).toLower() != property)
                    continue;
                if (isTextProperty(metaProperty))
                    metaProperty.write(target, it.value());
                else
                    qCWarning(lcPlatform).noquote() << "language entry" << it.key() << "ignored: not a text";
                break;
            }
        }
    }
}
