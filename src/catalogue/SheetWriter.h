#pragma once

#include "catalogue/SheetStone.h"

#include <QString>
#include <QVector>

#include <atomic>
#include <functional>

class SheetPainter;

// Writes a selection sheet and gathers what it shows from the portal. Plain
// functions a worker thread runs (SheetJob) and tests call directly.
namespace SheetWriter {

struct Result
{
    bool written = false;
    bool cancelled = false;
    QString error; // why nothing was written, when neither written nor cancelled
};

// Writes the sheet as a PDF at path through a temporary file renamed into
// place at the end: a cancelled or failed sheet leaves no file and an older
// file of that name as it was. progress(pagesDone, pageCount).
Result writePdf(const QString& path, const SheetPainter& painter, const std::atomic_bool* cancel = nullptr,
                const std::function<void(int, int)>& progress = {});

// Asks the portal for the first three suppliers of each stone; a stone whose
// call fails is left without (suppliersAsked false). progress(stonesDone, stones).
void fetchSuppliers(QVector<SheetStone>& stones, const std::atomic_bool* cancel,
                    const std::function<void(int, int)>& progress = {});

// Downloads into the picture cache the pictures the stones lack, through the
// picture library; a picture that cannot be had is left to the no-photo picture.
// progress(picturesDone, missing).
void fetchPictures(const QVector<SheetStone>& stones, const std::atomic_bool* cancel,
                   const std::function<void(int, int)>& progress = {});

// How many of the stones' pictures are not in the cache.
int missingPictures(const QVector<SheetStone>& stones);

constexpr int SuppliersPerStone = 3;

} // namespace SheetWriter
