#pragma once

#include <QString>

namespace corvane {

// The product's names for the platform's standard folders; fixed so that data written by one
// version is found by the next.
inline constexpr char kOrganisationName[] = "Corvane";
inline constexpr char kApplicationName[] = "Corvane";

// The per-user folder for the application's own files (logs, the default data directory):
// the platform's application-data location for organisation and application "Corvane".
// Empty when the platform reports none.
QString applicationSupportFolder();

// The platform's temporary folder.
QString temporaryFolder();

} // namespace corvane
