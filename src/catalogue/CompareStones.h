#pragma once

#include "catalogue/CompareColumn.h"

#include <QVector>

#include <memory>

class ClientDataSet;

// The stones of a comparison as the catalogue holds them, and each as a
// column of the compare window.
namespace CompareStones {

// The catalogue's record of one stone (the current record of the dataset
// returned); null when the catalogue has no such stone. Raises DovraError.
std::unique_ptr<ClientDataSet> read(qint64 materialId);

// The current record of stone as the window shows it: texts in the run's
// language (chinese), test values in SI units with their fitness against the
// published minimum of the stone's kind.
CompareColumn columnOf(const ClientDataSet& stone, bool chinese);

} // namespace CompareStones
