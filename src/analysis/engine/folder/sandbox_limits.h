#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

namespace corvane {

// The one set of folder rules and read limits shared by every project sandbox and analysis set-up.
struct SandboxLimits {
  QStringList ignoredFolders;
  QStringList binaryExtensions;
  std::int64_t surveyMaxFileBytes = 131'072;
  std::int64_t readMaxFileBytes = 2'097'152;
  std::int64_t readAllowanceBytes = 4'194'304;
  std::int64_t largeProjectAllowanceBytes = 16'777'216;
  int largeProjectSourceFiles = 2'000;
  int searchMatchChars = 200;
  int searchMaxResults = 60;
  int listMaxDepth = 3;
  int readMaxLines = 400;
  int readMaxLineChars = 400;
  std::chrono::seconds searchTimeLimit{5};
  int searchMaxFiles = 5'000;
  std::chrono::seconds surveyTimeLimit{60};
  int surveyMaxFiles = 20'000;
  int listingPageEntries = 200;
};

const SandboxLimits& sandboxLimits();

// Folder names are compared lower-cased: "Build" and "Pods" are tooling output as much as "build".
bool isIgnoredFolderName(const QString& name);
// The lower-cased text after the last ".", or "" when there is none or the dot starts the name.
QString fileExtension(const QString& name);
bool hasBinaryExtension(const QString& name);
// Files that name a project (package.json, Cargo.toml, *.csproj, ...), compared lower-cased.
bool isProjectFile(const QString& name);

} // namespace corvane
