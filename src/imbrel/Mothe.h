#pragma once

#include "imbrel/ImbrelExport.h"

#include <QMutex>
#include <QString>

class TPicSetType;
class TPicSetThread;

// Library-wide state of the picture-set library: one picture set per process.
namespace Imbrel {

// The picture-set lock: guards every access to the working copy of the
// current set (worker and deliveries alike), CanEdit and GlobalTaskGuid.
IMBREL_EXPORT extern QMutex ACS;
// True while the working copy is between records, so a delivery may copy it.
IMBREL_EXPORT extern bool CanEdit;
// Identifier of the most recent set, made by its worker.
IMBREL_EXPORT extern QString GlobalTaskGuid;

// The coordinator of the current set, or null; main thread only.
IMBREL_EXPORT TPicSetType* currentPicSet();

// Bookkeeping of the workers' objects and of the downloads not yet reported,
// for liveThreadCount() and for the end of the process (running workers are
// stopped and joined there).
void workerCreated(TPicSetThread* worker);
void workerDestroyed(TPicSetThread* worker);
void downloadPending();
void downloadReported();

} // namespace Imbrel
