#pragma once

#include <functional>

class QPrinter;
class QWidget;

// Where the catalogue's windows ask which printer to print on: the print
// dialog, or what a test puts in its place.
namespace PrinterChoice {

// Fills printer with the user's choice; false when the user cancelled.
using Chooser = std::function<bool(QPrinter& printer, QWidget* parent)>;

bool choose(QPrinter& printer, QWidget* parent);
// Replaces the print dialog (tests); empty restores it.
void setChooser(Chooser chooser);

} // namespace PrinterChoice
