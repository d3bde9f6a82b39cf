#pragma once

#include "platform/ClientDataSet.h"

#include <QList>
#include <QStringList>

#include <memory>

// A dataset of text fields holding the given rows (each row's values in field
// order), its change log merged and the cursor on the first row.
std::unique_ptr<ClientDataSet> table(const QStringList& fields, const QList<QStringList>& rows);

// The columns of the catalogue's stone view, in its order: what the product
// window and the stone details window are opened on.
QStringList stoneViewFields();
