#pragma once

#include <QString>

// The web address a supplier's picture opens. A stored address that is a web
// address (http:// or https://, letter case ignored) opens as stored; anything
// else is a page of the portal: the portal's web root followed by the trimmed
// address, so that a stored text can never open a local file or program.
// Empty for an empty address (nothing opens).
namespace SupplierAddress {

QString resolve(const QString& stored, const QString& portalBaseUrl);

} // namespace SupplierAddress
