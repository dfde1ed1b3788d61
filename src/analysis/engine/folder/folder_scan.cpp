/*
 * Turns a chosen folder into data for a dialog, or into a short reason code that
 * preparationFailureText words for the user. The scan opens a sandbox, surveys it, reads the
 * workspace declarations found at the top level and passes both to the sub-project detection.
 * Sandbox and file-system exceptions end here as a refusal, and the stop flag is looked at again
 * between the steps. parseEvidenceList is separate and reads stored JSON leniently.
 */
#include "analysis/engine/folder/folder_scan.h"

#include "analysis/engine/folder/project_sandbox.h"
#include "app/log/errors.h"
#include "app/log/json_depth.h"

#include <nlohmann/json.hpp>

namespace corvane {

FolderScanOutcome scanProjectFolder(const QString& folder, const std::atomic<bool>& stop,
                                    std::shared_ptr<const ProjectFileSystem> fileSystem) {
  if (stop) return FolderScanCancelled{};
  try {
    ProjectSandbox sandbox = openProjectSandbox(folder, std::move(fileSystem));
    FolderScanData data;
    data.limits = sandbox.limits();
    data.survey = surveyProject(sandbox, stop, &data.samples);
    // Has to come before the test for an empty folder: a survey cut short may have read no file
    // yet, and would be reported as "empty" instead of cancelled.
    if (stop) return FolderScanCancelled{};
    if (data.survey.filesRead == 0) return FolderScanRefused{QStringLiteral("empty")};
    std::map<QString, QString> rootTexts;
    for (const QString& name : workspaceDeclarationFiles()) {
      // Only names the survey saw as files at the top level are read, so an absent declaration
      // costs no read and a folder of the same name is passed over.
      const bool atRoot = std::any_of(data.survey.topLevel.begin(), data.survey.topLevel.end(),
                                      [&](const TopLevelEntry& e) { return !e.isFolder && e.name == name; });
      if (!atRoot) continue;
      // A declaration that yields no text is left out and does not fail the scan.
      if (const TextRead read = sandbox.readText(name); read.text) rootTexts.emplace(name, *read.text);
    }
    if (stop) return FolderScanCancelled{};
    data.subprojects = detectSubprojects(data.survey.projectFiles, rootTexts, data.survey.sourceFilesByFolder);
    return data;
  } catch (const SandboxViolation&) {
    return FolderScanRefused{QStringLiteral("folder")};
  } catch (const FileSystemException&) {
    return FolderScanRefused{QStringLiteral("folder")};
  }
}

QString preparationFailureText(const QString& reason) {
  if (reason == u"platform") return QStringLiteral("Codebase analysis runs on a desktop computer.");
  if (reason == u"folder") return QStringLiteral("The project folder cannot be read. Check that it still exists.");
  if (reason == u"empty") return QStringLiteral("There is no source text to read in this folder.");
  if (reason == u"window")
    return QStringLiteral("The context window this model gets on this computer is too small to analyse a codebase.");
  // Reached by any reason not listed above, so a new code needs its own line to get a specific
  // sentence.
  return QStringLiteral("Codebase analysis is not available.");
}

QStringList parseEvidenceList(const QString& text) {
  const std::string bytes = text.toStdString();
  // The nesting depth is checked on the raw bytes, before the parser builds anything from them.
  if (bytes.empty() || jsonTooDeepAt(bytes) >= 0) return {};
  // With exceptions switched off, malformed text gives a discarded value; that is not an array, so
  // the next test covers it too.
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (!document.is_array()) return {};
  QStringList paths;
  for (const auto& item : document) {
    if (!item.is_string()) continue;
    // Trimming serves only the blank test, and the path keeps its own spaces. ["a.cpp", 3, " "]
    // gives just "a.cpp".
    const QString path = QString::fromStdString(item.get<std::string>());
    if (!path.trimmed().isEmpty()) paths << path;
  }
  return paths;
}

} // namespace corvane
