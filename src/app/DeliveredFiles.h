#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// Files that an update delivers into the program folder itself and that
// belong in a subfolder (language files, button pictures, window pictures).
namespace DeliveredFiles {

struct Target
{
    QString folder; // relative to the program folder
    QStringList files;
};

const QVector<Target>& targets();

// Copies each delivered file into its folder (replacing a file of the same
// name there) and, once the copy succeeded, deletes it from the program
// folder. Missing files are skipped; failures are not reported.
void MoveUpdatedFiles(const QString& programFolder);

} // namespace DeliveredFiles
