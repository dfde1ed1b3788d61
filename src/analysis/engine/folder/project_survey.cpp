/*
 * Surveys a project by pulling events from a ProjectWalk, reading each found file through the
 * sandbox and adding the outcome to a SurveyTally. The tally counts into maps while the walk runs,
 * and assemble turns them into ordered lists once at the end. A survey that is stopped or runs
 * into a limit is still assembled from what it has read, with `truncated` set. surveyManifestJson
 * then cuts the ordered lists down to a short summary.
 */
#include "analysis/engine/folder/project_survey.h"

#include "analysis/engine/folder/language_table.h"
#include "analysis/engine/folder/project_walk.h"
#include "analysis/engine/folder/sandbox_limits.h"

#include <QElapsedTimer>

#include <algorithm>
#include <set>

namespace corvane {
namespace {

constexpr int kMaxSamples = 12;
constexpr int kMaxTopLevelChildren = 15;
constexpr int kManifestLanguages = 15;
constexpr int kManifestEntries = 40;

struct TopFolder {
  int files = 0;
  // A sub-folder turns up once for each file below it; the set keeps it once and in sorted order.
  std::set<QString> children;
};

// The running counts of a survey, assembled into a ProjectSurvey at the end.
struct SurveyTally {
  ProjectSurvey survey;
  std::map<QString, LanguageCount> languages;
  std::map<QString, TopFolder> folders;
  QStringList rootFiles;

  // Every skip is counted, but paths are kept only for "denied" and "secret", at most kMaxSamples
  // of each.
  void skip(const QString& path, const QString& reason, SkipSamples* samples) {
    ++survey.skipped[reason];
    if (!samples) return;
    QStringList* list = reason == u"denied" ? &samples->denied : reason == u"secret" ? &samples->secret : nullptr;
    if (list && list->size() < kMaxSamples) list->append(path);
  }

  void read(const QString& path, const QString& text) {
    const int lines = countLines(text);
    const QStringList segments = path.split(u'/');
    const QString& name = segments.last();
    const LanguageInfo language = languageOfExtension(fileExtension(name));
    LanguageCount& count = languages[language.name];
    count.name = language.name;
    ++count.files;
    count.lines += lines;
    if (language.source) {
      ++survey.sourceFiles;
      // "src/ui/a.cpp" counts towards "src/ui", and "main.cpp" towards the empty key.
      ++survey.sourceFilesByFolder[segments.mid(0, segments.size() - 1).join(u'/')];
    }
    if (isProjectFile(name)) survey.projectFiles << path;
    if (segments.size() > 1) {
      TopFolder& folder = folders[segments.first()];
      ++folder.files;
      // "src/ui/a.cpp" adds "ui/" to the folder "src", while "src/a.cpp" adds "a.cpp".
      folder.children.insert(segments.size() > 2 ? segments.at(1) + u'/' : segments.at(1));
    } else {
      rootFiles << path;
    }
    ++survey.filesRead;
    survey.lines += lines;
  }

  // Callable only on an rvalue, because it moves the survey out and leaves the tally used up.
  ProjectSurvey assemble() && {
    for (auto& [name, count] : languages) survey.languages.push_back(count);
    // The map delivers the languages in name order, and the stable sort keeps that order among
    // equal line counts.
    std::stable_sort(survey.languages.begin(), survey.languages.end(),
                     [](const LanguageCount& a, const LanguageCount& b) { return a.lines > b.lines; });
    survey.projectFiles.sort();
    for (const auto& [name, folder] : folders) {
      QStringList children(folder.children.begin(), folder.children.end());
      // The cut keeps the first children in sorted order; `files` still counts everything read
      // below the folder.
      survey.topLevel.push_back({name + u'/', true, folder.files, children.mid(0, kMaxTopLevelChildren)});
    }
    rootFiles.sort();
    for (const QString& file : rootFiles) survey.topLevel.push_back({file, false, 0, {}});
    return std::move(survey);
  }
};

} // namespace

int countLines(const QString& text) {
  // Every "\n" ends a line, and so does every "\r" that no "\n" follows; a last line without
  // either counts too. Found by indexOf, which scans many characters at a time: a survey counts
  // every file it reads.
  int lines = 0;
  // For "a\r\nb\rc" this loop counts the "\n" at 2, the next one skips the "\r" at 1 and counts
  // the one at 4, and the unended "c" makes three lines.
  for (qsizetype at = text.indexOf(u'\n'); at >= 0; at = text.indexOf(u'\n', at + 1)) ++lines;
  for (qsizetype at = text.indexOf(u'\r'); at >= 0; at = text.indexOf(u'\r', at + 1))
    if (at + 1 == text.size() || text[at + 1] != u'\n') ++lines;
  if (!text.isEmpty() && text.back() != u'\n' && text.back() != u'\r') ++lines;
  return lines;
}

ProjectSurvey surveyProject(ProjectSandbox& sandbox, const std::atomic<bool>& stop, SkipSamples* samples) {
  const SandboxLimits& limits = sandbox.limits();
  QElapsedTimer clock;
  clock.start();
  ProjectWalk walk(sandbox);
  SurveyTally tally;
  const auto outOfTime = [&] { return clock.elapsed() >= std::chrono::milliseconds(limits.surveyTimeLimit).count(); };
  for (;;) {
    // Looked at between events only, so a listing or read already under way finishes first and can
    // run past the time limit.
    if (stop || outOfTime()) {
      tally.survey.truncated = true;
      break;
    }
    const std::optional<WalkEvent> event = walk.next();
    if (!event) break;
    // Checked once there is more to see: a project of exactly the file count is surveyed whole.
    if (tally.survey.filesRead >= limits.surveyMaxFiles) {
      tally.survey.truncated = true;
      break;
    }
    if (event->type == WalkEvent::Type::entrySkipped) {
      tally.skip(event->path, event->reason, samples);
      continue;
    }
    // Only a successful read raises filesRead, so skipped entries and refused files do not use up
    // surveyMaxFiles.
    const TextRead read = sandbox.readText(event->path);
    if (read.text)
      tally.read(event->path, *read.text);
    else
      tally.skip(event->path, read.reason.value_or(QStringLiteral("unreadable")), samples);
  }
  // Happens for a truncated survey too, based on the source files counted so far.
  sandbox.raiseReadAllowance(tally.survey.sourceFiles);
  return std::move(tally).assemble();
}

nlohmann::ordered_json surveyManifestJson(const ProjectSurvey& survey) {
  nlohmann::ordered_json manifest;
  manifest["files"] = survey.filesRead;
  manifest["lines"] = survey.lines;
  manifest["source_files"] = survey.sourceFiles;
  // ordered_json keeps its members in a vector, so adding a key can move the earlier ones. Each
  // reference taken from `manifest` is therefore filled before the next key is added.
  auto& languages = manifest["languages"] = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < survey.languages.size() && i < kManifestLanguages; ++i) {
    const LanguageCount& language = survey.languages[i];
    languages.push_back({{"name", language.name.toStdString()}, {"files", language.files}, {"lines", language.lines}});
  }
  auto& projectFiles = manifest["manifest_files"] = nlohmann::ordered_json::array();
  for (const QString& path : survey.projectFiles.mid(0, kManifestEntries)) projectFiles.push_back(path.toStdString());
  auto& topLevel = manifest["top_level"] = nlohmann::ordered_json::array();
  // Folders precede root files in topLevel, so a project with 40 or more top-level folders shows
  // no root files here.
  for (std::size_t i = 0; i < survey.topLevel.size() && i < kManifestEntries; ++i) {
    const TopLevelEntry& entry = survey.topLevel[i];
    nlohmann::ordered_json item{{"path", entry.name.toStdString()}};
    if (entry.isFolder) item["files"] = entry.files;
    if (!entry.children.isEmpty()) {
      auto& children = item["children"] = nlohmann::ordered_json::array();
      for (const QString& child : entry.children) children.push_back(child.toStdString());
    }
    topLevel.push_back(std::move(item));
  }
  auto& skipped = manifest["skipped"] = nlohmann::ordered_json::object();
  for (const auto& [reason, count] : survey.skipped) skipped[reason.toStdString()] = count;
  manifest["truncated"] = survey.truncated;
  return manifest;
}

} // namespace corvane
