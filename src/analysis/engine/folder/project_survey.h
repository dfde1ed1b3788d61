#pragma once

#include "analysis/engine/folder/project_sandbox.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QStringList>

#include <atomic>
#include <map>
#include <vector>

namespace corvane {

struct LanguageCount {
  QString name;
  int files = 0;
  int lines = 0;
};

struct TopLevelEntry {
  QString name;  // a folder's with a trailing "/"
  bool isFolder = false;
  int files = 0;
  QStringList children;
};

// What one walk of a project found: counts of the files read as text, their languages, project
// files and top-level shape, and how many entries were skipped for which reason.
struct ProjectSurvey {
  int filesRead = 0;
  int lines = 0;
  int sourceFiles = 0;
  std::vector<LanguageCount> languages;  // most lines first, equal lines by name
  QStringList projectFiles;              // sorted
  std::vector<TopLevelEntry> topLevel;   // folders, then root files, each sorted
  std::map<QString, int> skipped;
  bool truncated = false;
  std::map<QString, int> sourceFilesByFolder;  // "" for the root
};

// Paths the walk skipped as tooling content or secrets, for the folder scan to show.
struct SkipSamples {
  QStringList denied;
  QStringList secret;
};

// Walks and reads the project synchronously (run it on a worker). Stops, truncated, when `stop`
// is set, after the survey's file count or after its time limit. Raises the sandbox's read
// allowance for a large project. Fills `samples`, when given, from the same walk.
ProjectSurvey surveyProject(ProjectSandbox& sandbox, const std::atomic<bool>& stop, SkipSamples* samples = nullptr);

// Line breaks are "\n", "\r\n" or "\r"; a last line without one counts.
int countLines(const QString& text);

// The project summary the model reads first: counts, at most 15 languages, 40 project files and
// 40 top-level entries, the skipped counts by reason and whether the walk was cut short.
nlohmann::ordered_json surveyManifestJson(const ProjectSurvey& survey);

} // namespace corvane
