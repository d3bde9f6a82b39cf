#include "WindowTexts.h"

#include "ui/CardView.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QTableWidget>

namespace WindowTexts {

namespace {
bool hasLetter(const QString& text)
{
    for (const QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

bool insideData(const QWidget* w, const QWidget* window, const QRegularExpression& dataWidgets)
{
    if (dataWidgets.pattern().isEmpty())
        return false;
    for (const QWidget* p = w; p && p != window; p = p->parentWidget()) {
        if (!p->objectName().isEmpty() && dataWidgets.match(p->objectName()).hasMatch())
            return true;
    }
    return false;
}
} // namespace

QList<Shown> visibleTexts(QWidget* window, const QRegularExpression& dataWidgets)
{
    QList<Shown> shown;
    auto add = [&](const QWidget* w, const QString& what, const QString& text) {
        if (hasLetter(text))
            shown.append({nameOf(w), what, text});
    };
    if (window->isWindow())
        add(window, QStringLiteral("window title"), window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : std::as_const(widgets)) {
        if (w != window && (!w->isVisibleTo(window) || w->isWindow()))
            continue;
        if (insideData(w, window, dataWidgets))
            continue;
        add(w, QStringLiteral("toolTip"), w->toolTip());
        if (auto* label = qobject_cast<QLabel*>(w)) {
            add(w, QStringLiteral("text"), label->text());
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            add(w, QStringLiteral("text"), button->text());
        } else if (auto* group = qobject_cast<QGroupBox*>(w)) {
            add(w, QStringLiteral("title"), group->title());
        } else if (auto* tabs = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < tabs->count(); ++i)
                add(w, QStringLiteral("tab"), tabs->tabText(i));
        } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
            // An editable box holds what was typed; its list is what the window offers.
            for (int i = 0; i < combo->count(); ++i)
                add(w, QStringLiteral("item"), combo->itemText(i));
        } else if (auto* list = qobject_cast<QListWidget*>(w)) {
            for (int i = 0; i < list->count(); ++i)
                add(w, QStringLiteral("item"), list->item(i)->text());
        } else if (auto* table = qobject_cast<QTableWidget*>(w)) {
            // The captions of columns and rows are the window's; the cells hold data.
            for (int i = 0; i < table->columnCount(); ++i) {
                if (const QTableWidgetItem* header = table->horizontalHeaderItem(i))
                    add(w, QStringLiteral("column header"), header->text());
            }
            for (int i = 0; i < table->rowCount(); ++i) {
                if (const QTableWidgetItem* caption = table->verticalHeaderItem(i))
                    add(w, QStringLiteral("row caption"), caption->text());
            }
        } else if (auto* line = qobject_cast<QLineEdit*>(w)) {
            add(w, QStringLiteral("placeholder"), line->placeholderText());
        } else if (auto* cards = qobject_cast<CardView*>(w)) {
            if (cards->recordCount() == 0)
                add(w, QStringLiteral("empty text"), cards->emptyText());
        }
    }
    // Context menus are hidden until asked for; their items are texts of the window all the same.
    for (QMenu* menu : window->findChildren<QMenu*>()) {
        for (QAction* action : menu->actions())
            add(menu, QStringLiteral("menu item"), action->text());
    }
    return shown;
}

namespace {

// The string literals inside every call that call matches, in the given files.
QStringList literalsOfCalls(const QRegularExpression& call, const QString& sourceRoot, const QStringList& sourceFiles)
{
    static const QRegularExpression literal(QStringLiteral("QStringLiteral\\(\"([^\"]*)\"\\)"));
    QStringList keys;
    for (const QString& name : sourceFiles) {
        QFile file(sourceRoot + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString source = QString::fromUtf8(file.readAll());
        auto it = call.globalMatch(source);
        while (it.hasNext()) {
            const auto match = it.next();
            // The call's argument runs to the matching parenthesis.
            int depth = 1;
            int end = match.capturedEnd();
            for (; end < source.size() && depth > 0; ++end) {
                if (source[end] == QLatin1Char('('))
                    ++depth;
                else if (source[end] == QLatin1Char(')'))
                    --depth;
            }
            const QString argument = source.mid(match.capturedEnd(), end - match.capturedEnd());
            auto lit = literal.globalMatch(argument);
            while (lit.hasNext()) {
                const QString key = lit.next().captured(1);
                if (!keys.contains(key))
                    keys << key;
            }
        }
    }
    return keys;
}

} // namespace

QStringList messageKeys(const QString& sourceRoot, const QStringList& sourceFiles)
{
    // translate( not preceded by a name character or a member access of
    // another object (painter.translate, SqlDialect::translate).
    static const QRegularExpression call(QStringLiteral("(?<![\\w.:>])translate\\("));
    return literalsOfCalls(call, sourceRoot, sourceFiles);
}

QStringList programTextKeys(const QString& sourceRoot, const QStringList& sourceFiles)
{
    static const QRegularExpression call(QStringLiteral("\\bProgramTexts::text\\("));
    return literalsOfCalls(call, sourceRoot, sourceFiles);
}

QStringList allSources(const QString& sourceRoot)
{
    QStringList files;
    QDirIterator it(sourceRoot + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    const QDir root(sourceRoot);
    while (it.hasNext())
        files << root.relativeFilePath(it.next());
    files.sort();
    return files;
}

QString languageFilePath(const QString& windowFileName)
{
    QString path = windowFileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path + QStringLiteral(".txt");
}

} // namespace WindowTexts
