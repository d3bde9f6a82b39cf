#pragma once

#include "catalogue/SheetLayout.h"

#include <QDate>
#include <QPageSize>
#include <QString>

// Which names a selection sheet's cards carry.
enum class SheetLanguage
{
    English,
    Chinese,
    Both, // the English name with the Chinese one below it
};

// What the user chose for one selection sheet.
struct SheetOptions
{
    QString title;
    QString client;
    QString note;
    SheetArrangement arrangement = SheetArrangement::Grid2x3;
    QPageSize::PageSizeId paper = QPageSize::A4;
    SheetLanguage language = SheetLanguage::English;
    bool suppliers = false;
    QDate date;

    // The paper's size in points, portrait.
    QSizeF paperPoints() const { return QPageSize(paper).size(QPageSize::Point); }
};

// The words printed on a sheet besides the stones' own data, in one language:
// from the selection sheet's language file, the English ones built in.
struct SheetTexts
{
    bool chinese = false;
    QString client = QStringLiteral("For:");
    QString page = QStringLiteral("Page %1 of %2");
    QString origin = QStringLiteral("Origin:");
    QString category = QStringLiteral("Category:");
    QString colour = QStringLiteral("Colour:");
    QString density = QStringLiteral("Density");
    QString absorption = QStringLiteral("Water absorption");
    QString compressive = QStringLiteral("Compressive strength");
    QString flexural = QStringLiteral("Flexural strength");
    QString suppliers = QStringLiteral("Suppliers:");
    QString noSupplier = QStringLiteral("No supplier offers it yet.");
    QString suppliersOffline = QStringLiteral("Suppliers left out: the portal could not be reached.");
    QString noStones = QStringLiteral("No stones were chosen.");

    // The texts of the language files Mui/1033/EnSelectionSheet and
    // Mui/2052/SelectionSheet; a key a file lacks keeps the English text.
    static SheetTexts load(bool chinese);
};
