#include "catalogue/PrinterChoice.h"

#include <QPrintDialog>
#include <QPrinter>

namespace PrinterChoice {

namespace {
Chooser& replacement()
{
    static Chooser chooser;
    return chooser;
}
} // namespace

bool choose(QPrinter& printer, QWidget* parent)
{
    if (replacement())
        return replacement()(printer, parent);
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}

void setChooser(Chooser chooser)
{
    replacement() = std::move(chooser);
}

} // namespace PrinterChoice
