#pragma once

// Registers the three portal service interfaces (CorvantaServiceSoap,
// StoneFairSoap, WebInfoSoap) with the target namespace of the portal
// configuration. Called once at start-up before any window exists; calling it
// again re-registers them (tests that change the namespace).
void RegisterServices();

// Interface names, service addresses below the portal's base URL.
namespace ServiceNames {
inline constexpr const char* CorvantaServiceSoap = "CorvantaServiceSoap";
inline constexpr const char* StoneFairSoap = "StoneFairSoap";
inline constexpr const char* WebInfoSoap = "WebInfoSoap";

inline constexpr const char* CorvantaEndpoint = "WebService/CorvantaService.asmx";
inline constexpr const char* StoneFairEndpoint = "webservice/stonefair.asmx";
inline constexpr const char* WebInfoEndpoint = "WebService/WebInfo.asmx";
} // namespace ServiceNames
