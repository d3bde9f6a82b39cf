#include "ui/PagerBar.h"

#include "platform/ProgramTexts.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace PagerBar {

QWidget* build(QWidget* parent)
{
    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("PageConspan"));
    auto* nav = new QHBoxLayout(bar);
    nav->setContentsMargins(0, 0, 0, 0);
    // The pager tells the buttons apart by their "Tag".
    auto navButton = [&](const QString& name, const QString& caption, int tag) {
        auto* b = new QPushButton(caption, bar);
        b->setObjectName(name);
        b->setProperty("Tag", tag);
        b->setFixedWidth(36);
        nav->addWidget(b);
    };
    navButton(QStringLiteral("FirstButton"), QStringLiteral("|<"), 0);
    navButton(QStringLiteral("PriorButton"), QStringLiteral("<"), 1);
    navButton(QStringLiteral("NextButton"), QStringLiteral(">"), 2);
    navButton(QStringLiteral("LastButton"), QStringLiteral(">|"), 3);
    auto* pageEdit = new QLineEdit(bar);
    pageEdit->setObjectName(QStringLiteral("PageEdit"));
    pageEdit->setProperty("Tag", 1);
    pageEdit->setFixedWidth(40);
    nav->addWidget(pageEdit);
    navButton(QStringLiteral("GoButton"), QStringLiteral("Go"), 4);
    auto* indexEdit = new QLineEdit(bar);
    indexEdit->setObjectName(QStringLiteral("IndexEdit"));
    indexEdit->setProperty("Tag", 0);
    indexEdit->setReadOnly(true);
    // Wide enough for "record/total", and for "1/counting…" while a search is counted.
    const QString counting = QStringLiteral("10/") + ProgramTexts::text(QStringLiteral("Counting"));
    indexEdit->setFixedWidth(qMax(70, indexEdit->fontMetrics().horizontalAdvance(counting) + 12));
    nav->addWidget(indexEdit);
    return bar;
}

} // namespace PagerBar
