#pragma once

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace corvane {

struct Subproject {
  QString path;      // relative to the chosen folder, never empty
  QString manifest;  // the project file that made the folder a candidate
  int sourceFiles = 0;
  bool operator==(const Subproject&) const = default;
};

// A glob of a workspace declaration: "**" as a whole segment is any number of segments, "*" any
// text within one segment; everything else is literal and letter case counts. Matched segment by
// segment, so its cost stays the product of the two lengths however many "**" it holds.
class WorkspaceGlob {
 public:
  explicit WorkspaceGlob(const QString& glob);
  bool matches(const QString& path) const;

 private:
  struct Segment {
    QString text;
    enum class Kind { literal, wildcard, anyDepth } kind;
  };
  std::vector<Segment> segments_;
};

struct WorkspacePatterns {
  std::vector<WorkspaceGlob> includes;
  std::vector<WorkspaceGlob> excludes;
};

// The root files a workspace may be declared in, in the order they are read.
const QStringList& workspaceDeclarationFiles();

// The sub-projects of a folder, most source files first, from the project files the walk found,
// the texts of the root's declaration files by name, and the source files directly in each
// folder ("" for the root). Empty unless the folder holds at least two projects.
std::vector<Subproject> detectSubprojects(const QStringList& projectFilePaths, const std::map<QString, QString>& rootTexts,
                                          const std::map<QString, int>& sourceFilesByFolder);

std::optional<WorkspacePatterns> readWorkspacePatterns(const std::map<QString, QString>& rootTexts);
QString normaliseWorkspaceEntry(const QString& entry);
bool isSkippedSubprojectSegment(QStringView segment);

// The readers of the declarations; nothing when the file declares no workspace.
std::optional<QStringList> yamlBlockList(const QString& text, const QString& key);
std::optional<QStringList> readPackageJsonWorkspaces(const QString& text);
std::optional<QStringList> cargoWorkspaceMembers(const QString& text);
QStringList tomlStringArray(const QString& section, const QString& key);
QStringList goWorkUses(const QString& text);

} // namespace corvane
