#pragma once

#include <QString>

// Where the portal lives: its web root (ending in '/') and the namespace URI
// of its services. Every deliverable reads the same configuration:
//   1. the built-in defaults below;
//   2. overridden by "portal.ini" in the program folder, section [Portal],
//      keys BaseUrl and NamespaceUri (the demo run and the tests write it);
//   3. overridden by setBaseUrl()/setNamespaceUri() (tests).
namespace PortalConfig {

inline constexpr const char* DefaultBaseUrl = "http://www.corvanta-stone.com/";
inline constexpr const char* DefaultNamespaceUri = "http://www.corvanta-stone.com/";
inline constexpr const char* ConfigFileName = "portal.ini";

QString baseUrl();      // always ends in '/'
QString namespaceUri(); // always ends in '/'

void setBaseUrl(const QString& url);      // empty = back to the file or default
void setNamespaceUri(const QString& uri); // empty = back to the file or default
void reload();                            // forget what was read from portal.ini

} // namespace PortalConfig
