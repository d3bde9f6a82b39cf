#include "platform/IniFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
QString unquote(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        value = value.mid(1, value.size() - 2);
    return value;
}
} // namespace

IniFile::IniFile(QString fileName) : m_fileName(std::move(fileName))
{
    reload();
}

void IniFile::reload()
{
    m_sections.clear();
    m_sections.append(Section{}); // lines before the first header

    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    QString content = QString::fromUtf8(file.readAll());
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty())
            break; // the newline that ends the file
        const QString trimmed = raw.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            Section section;
            section.name = trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1).trimmed();
            section.header = raw;
            m_sections.append(section);
            continue;
        }
        Line line;
        line.text = raw;
        const int eq = raw.indexOf(QLatin1Char('='));
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.isKey = true;
            line.key = raw.left(eq).trimmed();
            line.value = unquote(raw.mid(eq + 1));
        }
        m_sections.last().lines.append(line);
    }
}

int IniFile::findSection(const QString& name) const
{
    // Index 0 holds the lines before the first header and is never a named section.
    for (int i = 1; i < m_sections.size(); ++i) {
        if (m_sections[i].name.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(const Section& section, const QString& key)
{
    for (int i = 0; i < section.lines.size(); ++i) {
        const Line& line = section.lines[i];
        if (line.isKey && line.key.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(m_sections[s], key);
    return k < 0 ? defaultValue : m_sections[s].lines[k].value;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    int s = findSection(section);
    if (s < 0) {
        Section added;
        added.name = section.trimmed();
        added.header = QLatin1Char('[') + added.name + QLatin1Char(']');
        m_sections.append(added);
        s = int(m_sections.size()) - 1;
    }
    Section& target = m_sections[s];
    Line line;
    line.isKey = true;
    line.key = key.trimmed();
    line.value = value.trimmed();
    line.text = line.key + QLatin1Char('=') + value;
    const int k = findKey(target, key);
    if (k >= 0) {
        line.key = target.lines[k].key; // keep the spelling already in the file
        line.text = line.key + QLatin1Char('=') + value;
        target.lines[k] = line;
    } else {
        // A new key goes after the last non-blank line of its section.
        int at = int(target.lines.size());
        while (at > 0 && target.lines[at - 1].text.trimmed().isEmpty())
            --at;
        target.lines.insert(at, line);
    }
    return save();
}

bool IniFile::eraseSection(const QString& section)
{
    const int s = findSection(section);
    if (s < 0)
        return true;
    m_sections.removeAt(s);
    return save();
}

bool IniFile::deleteKey(const QString& section, const QString& key)
{
    const int s = findSection(section);
    if (s < 0)
        return true;
    const int k = findKey(m_sections[s], key);
    if (k < 0)
        return true;
    m_sections[s].lines.removeAt(k);
    return save();
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) >= 0;
}

bool IniFile::keyExists(const QString& section, const QString& key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(m_sections[s], key) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (int i = 1; i < m_sections.size(); ++i)
        names << m_sections[i].name;
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    const int s = findSection(section);
    if (s < 0)
        return names;
    for (const Line& line : m_sections[s].lines) {
        if (line.isKey)
            names << line.key;
    }
    return names;
}

bool IniFile::save() const
{
    QString out;
    for (int i = 0; i < m_sections.size(); ++i) {
        const Section& section = m_sections[i];
        if (i > 0)
            out += section.header + QLatin1String("\r\n");
        for (const Line& line : section.lines)
            out += line.text + QLatin1String("\r\n");
    }
    // Written through a temporary file so a crash never leaves half a file.
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(out.toUtf8());
    return file.commit();
}
