#pragma once

#include <QString>
#include <QStringList>

// Request paths as the portal compares them. The client joins a base URL that
// ends in '/' with texts that begin with '/', so "//WinLogin.aspx" must mean
// "WinLogin.aspx": empty components are dropped; '\\' separates like '/', as
// on the Windows server the portal runs on.
namespace PortalPath {

QStringList components(const QString& urlPath);
QString normalized(const QString& urlPath); // components joined by '/', no leading '/'

// True if any component is "." or "..": such paths are never served.
bool hasDotComponent(const QString& urlPath);

} // namespace PortalPath
