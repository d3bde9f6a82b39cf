#pragma once

class QWidget;

// The navigation bar under a paged card view: "|<", "<", ">", ">|", the page
// box, "Go" and the read-only "(first)/count" indicator, named as the pager
// (SetViewPage) and the language files find them. Returns the bar
// (`PageConspan`); the caller places it.
namespace PagerBar {
QWidget* build(QWidget* parent);
}
