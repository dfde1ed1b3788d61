#include "analysis/engine/folder/workspace_detection.h"

#include "analysis/engine/folder/sandbox_limits.h"
#include "app/log/json_depth.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringTokenizer>

#include <nlohmann/json.hpp>

#include <QVarLengthArray>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace corvane {
namespace {

const QSet<QString> kNeverCandidateManifests{"dockerfile", "docker-compose.yml", "docker-compose.yaml", "makefile",
                                             "tsconfig.json"};
const QSet<QString> kPlatformFolders{"android", "ios", "macos", "linux", "windows", "web"};
const QSet<QString> kSkippedFolders{"vendor",   "vendored", "third_party", "third-party", "thirdparty", "external",
                                    "externals", "example",  "examples",    "sample",      "samples",    "demo",
                                    "demos",    "test",     "tests",       "testdata",    "test_data",  "fixtures",
                                    "__fixtures__"};

// One segment against a segment glob with "*" wildcards: the usual greedy match that backs up
// only to the last "*", linear in practice and at worst the product of the lengths.
bool segmentMatches(QStringView glob, QStringView text) {
  qsizetype g = 0, t = 0, star = -1, resume = 0;
  while (t < text.size()) {
    if (g < glob.size() && glob[g] == u'*') {
      star = g++;
      resume = t;
    } else if (g < glob.size() && glob[g] == text[t]) {
      ++g;
      ++t;
    } else if (star >= 0) {
      g = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == u'*') ++g;
  return g == glob.size();
}

QStringList splitLines(const QString& text) {
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
  return text.split(breaks);
}

struct ViewHash {
  size_t operator()(QStringView view) const { return qHash(view); }
};
// Folders looked up by any part of a longer path without copying it.
using FolderSet = std::unordered_set<QStringView, ViewHash>;

bool hasSkippedSegment(const QString& path) {
  for (const QStringView segment : QStringTokenizer(path, u'/'))
    if (isSkippedSubprojectSegment(segment)) return true;
  return false;
}

// The kept folder that holds the folder at `path` (itself or one above it), if any.
std::optional<QStringView> keptFolderHolding(const FolderSet& kept, QStringView path) {
  for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1))
    if (const auto found = kept.find(path.left(slash)); found != kept.end()) return *found;
  if (const auto found = kept.find(path); found != kept.end()) return *found;
  return std::nullopt;
}

// The outermost of the folders (given sorted), each with its manifest and the source files in and
// below it, most source files first.
std::vector<Subproject> outermostSubprojects(const QStringList& sortedFolders, const QHash<QString, QString>& manifests,
                                             const std::map<QString, int>& counts) {
  FolderSet kept;
  kept.reserve(size_t(sortedFolders.size()));
  QStringList outermost;
  for (const QString& folder : sortedFolders)
    if (!keptFolderHolding(kept, folder)) {
      kept.insert(folder);
      outermost << folder;
    }
  // One pass over the source counts, each added to the kept folder that holds it.
  std::unordered_map<QStringView, int, ViewHash> sourceFiles;
  for (const auto& [folder, files] : counts)
    if (const std::optional<QStringView> holder = keptFolderHolding(kept, folder)) sourceFiles[*holder] += files;
  std::vector<Subproject> result;
  for (const QString& folder : outermost)
    if (const int files = sourceFiles[folder]; files > 0) result.push_back({folder, manifests.value(folder), files});
  std::stable_sort(result.begin(), result.end(),
                   [](const Subproject& a, const Subproject& b) { return a.sourceFiles > b.sourceFiles; });
  return result;
}

} // namespace

WorkspaceGlob::WorkspaceGlob(const QString& glob) {
  for (const QString& text : glob.split(u'/'))
    segments_.push_back({text, text == u"**" ? Segment::Kind::anyDepth : text.contains(u'*') ? Segment::Kind::wildcard
                                                                                              : Segment::Kind::literal});
}

bool WorkspaceGlob::matches(const QString& path) const {
  std::vector<QStringView> parts;
  for (const QStringView part : QStringTokenizer(path, u'/')) parts.push_back(part);
  const size_t n = parts.size();
  // reachable[j]: the glob segments so far can consume exactly the first j path segments.
  std::vector<char> reachable(n + 1, 0), next(n + 1, 0);
  reachable[0] = 1;
  for (const Segment& segment : segments_) {
    if (segment.kind == Segment::Kind::anyDepth) {
      char any = 0;
      for (size_t j = 0; j <= n; ++j) next[j] = any = char(any | reachable[j]);
    } else {
      next[0] = 0;
      for (size_t j = 0; j < n; ++j)
        next[j + 1] = reachable[j] && (segment.kind == Segment::Kind::literal ? segment.text == parts[j]
                                                                              : segmentMatches(segment.text, parts[j]));
    }
    reachable.swap(next);
  }
  return reachable[n] != 0;
}

const QStringList& workspaceDeclarationFiles() {
  static const QStringList files{"pubspec.yaml", "package.json", "Cargo.toml", "go.work", "pnpm-workspace.yaml"};
  return files;
}

bool isSkippedSubprojectSegment(QStringView segment) {
  if (segment.startsWith(u'.')) return true;
  // Lower-cased into a buffer when the name is plain ASCII, as nearly every folder name is: the
  // detection asks this for every segment of every candidate folder.
  const bool ascii = std::all_of(segment.begin(), segment.end(), [](QChar c) { return c.unicode() < 0x80; });
  QVarLengthArray<QChar, 64> buffer;
  QString lower;
  if (ascii) {
    for (const QChar c : segment) buffer.append(c.toLower());
    lower = QString::fromRawData(buffer.constData(), buffer.size());
  } else {
    lower = segment.toString().toLower();
  }
  return isIgnoredFolderName(lower) || kSkippedFolders.contains(lower);
}

QString normaliseWorkspaceEntry(const QString& entry) {
  QString result = entry.trimmed().replace(u'\\', u'/');
  while (result.startsWith(u"./")) result.remove(0, 2);
  while (result.endsWith(u'/')) result.chop(1);
  return result == u"." ? QString() : result;
}

std::optional<QStringList> yamlBlockList(const QString& text, const QString& key) {
  const QRegularExpression keyLine(u'^' + QRegularExpression::escape(key) + QStringLiteral("\\s*:\\s*(#.*)?$"));
  static const QRegularExpression item(QStringLiteral("^\\s*-\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s#]+))"));
  const QStringList lines = splitLines(text);
  qsizetype at = 0;
  while (at < lines.size() && !keyLine.match(lines[at]).hasMatch()) ++at;
  if (at == lines.size()) return std::nullopt;
  QStringList items;
  for (++at; at < lines.size(); ++at) {
    const QString& line = lines[at];
    const QString bare = line.trimmed();
    if (bare.isEmpty() || bare.startsWith(u'#')) continue;
    if (!line.startsWith(u' ') && !line.startsWith(u'\t') && !line.startsWith(u'-')) break;
    const QRegularExpressionMatch found = item.match(line);
    if (!found.hasMatch()) break;
    for (int group = 1; group <= 3; ++group)
      if (found.capturedStart(group) >= 0) {
        items << found.captured(group);
        break;
      }
  }
  return items;
}

std::optional<QStringList> readPackageJsonWorkspaces(const QString& text) {
  const std::string bytes = text.toStdString();
  if (jsonTooDeepAt(bytes) >= 0) return std::nullopt;
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (!document.is_object() || !document.contains("workspaces")) return std::nullopt;
  const nlohmann::json* value = &document["workspaces"];
  if (value->is_object()) {
    if (!value->contains("packages")) return std::nullopt;
    value = &(*value)["packages"];
  }
  if (!value->is_array()) return std::nullopt;
  QStringList patterns;
  for (const auto& entry : *value)
    if (entry.is_string()) patterns << QString::fromStdString(entry.get<std::string>());
  return patterns;
}

QStringList tomlStringArray(const QString& section, const QString& key) {
  const QRegularExpression array(QStringLiteral("^\\s*") + QRegularExpression::escape(key) +
                                     QStringLiteral("\\s*=\\s*\\[([^\\]]*)\\]"),
                                 QRegularExpression::MultilineOption);
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\"|'([^']*)'"));
  const QRegularExpressionMatch found = array.match(section);
  if (!found.hasMatch()) return {};
  QStringList strings;
  for (auto it = quoted.globalMatch(found.captured(1)); it.hasNext();) {
    const QRegularExpressionMatch string = it.next();
    strings << (string.capturedStart(1) >= 0 ? string.captured(1) : string.captured(2));
  }
  return strings;
}

std::optional<QStringList> cargoWorkspaceMembers(const QString& text) {
  static const QRegularExpression header(QStringLiteral("^\\s*\\[workspace\\]\\s*(#.*)?$"), QRegularExpression::MultilineOption);
  static const QRegularExpression nextTable(QStringLiteral("^\\s*\\["), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch found = header.match(text);
  if (!found.hasMatch()) return std::nullopt;
  const QRegularExpressionMatch next = nextTable.match(text, found.capturedEnd());
  const QString section = text.mid(found.capturedEnd(), next.hasMatch() ? next.capturedStart() - found.capturedEnd() : -1);
  QStringList entries = tomlStringArray(section, QStringLiteral("members"));
  for (const QString& excluded : tomlStringArray(section, QStringLiteral("exclude"))) entries << u'!' + excluded;
  return entries;
}

QStringList goWorkUses(const QString& text) {
  static const QRegularExpression block(QStringLiteral("^\\s*use\\s*\\(([^)]*)\\)"), QRegularExpression::MultilineOption);
  static const QRegularExpression single(QStringLiteral("^\\s*use\\s+([^\\s(]+)"), QRegularExpression::MultilineOption);
  QStringList uses;
  for (auto it = block.globalMatch(text); it.hasNext();)
    for (const QString& line : splitLines(it.next().captured(1))) {
      const QString path = line.section(QStringLiteral("//"), 0, 0).trimmed();
      if (!path.isEmpty()) uses << path;
    }
  for (auto it = single.globalMatch(text); it.hasNext();) uses << it.next().captured(1);
  return uses;
}

std::optional<WorkspacePatterns> readWorkspacePatterns(const std::map<QString, QString>& rootTexts) {
  bool declared = false;
  QStringList entries;
  const auto take = [&](const char* file, auto&& reader) {
    const auto text = rootTexts.find(QString::fromLatin1(file));
    if (text == rootTexts.end()) return;
    if (std::optional<QStringList> read = reader(text->second)) {
      declared = true;
      entries << *read;
    }
  };
  take("pubspec.yaml", [](const QString& t) { return yamlBlockList(t, QStringLiteral("workspace")); });
  take("pnpm-workspace.yaml", [](const QString& t) { return yamlBlockList(t, QStringLiteral("packages")); });
  take("package.json", readPackageJsonWorkspaces);
  take("Cargo.toml", cargoWorkspaceMembers);
  take("go.work", [](const QString& t) { return std::optional<QStringList>(goWorkUses(t)); });
  if (!declared) return std::nullopt;
  WorkspacePatterns patterns;
  for (QString entry : entries) {
    const bool exclude = entry.startsWith(u'!');
    if (exclude) entry.remove(0, 1);
    const QString glob = normaliseWorkspaceEntry(entry);
    if (glob.isEmpty()) continue;
    (exclude ? patterns.excludes : patterns.includes).emplace_back(glob);
  }
  return patterns;
}

std::vector<Subproject> detectSubprojects(const QStringList& projectFilePaths, const std::map<QString, QString>& rootTexts,
                                          const std::map<QString, int>& sourceFilesByFolder) {
  // Each folder's manifest is the first of its project files by name; the folders are sorted once.
  QHash<QString, QString> manifests;
  manifests.reserve(projectFilePaths.size());
  for (const QString& path : projectFilePaths) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (!isProjectFile(name) || kNeverCandidateManifests.contains(name.toLower())) continue;
    QString& manifest = manifests[slash < 0 ? QString() : path.left(slash)];
    if (manifest.isEmpty() || name < manifest) manifest = name;
  }
  QStringList candidates = manifests.keys();
  candidates.sort();
  const bool rootIsProject = candidates.removeAll(QString()) > 0;

  if (const auto patterns = readWorkspacePatterns(rootTexts)) {
    const auto any = [](const std::vector<WorkspaceGlob>& globs, const QString& path) {
      return std::any_of(globs.begin(), globs.end(), [&](const WorkspaceGlob& g) { return g.matches(path); });
    };
    QStringList members;
    for (const QString& folder : candidates)
      if (any(patterns->includes, folder) && !any(patterns->excludes, folder) && !hasSkippedSegment(folder)) members << folder;
    if (!members.isEmpty()) {
      std::vector<Subproject> found = outermostSubprojects(members, manifests, sourceFilesByFolder);
      return found.size() >= 2 ? found : std::vector<Subproject>{};
    }
  }

  QStringList fallback;
  for (const QString& folder : candidates) {
    if (folder.count(u'/') > 2 || hasSkippedSegment(folder)) continue;
    if (rootIsProject && kPlatformFolders.contains(folder.section(u'/', 0, 0).toLower())) continue;
    fallback << folder;
  }
  std::vector<Subproject> found = outermostSubprojects(fallback, manifests, sourceFilesByFolder);
  return found.size() + (rootIsProject ? 1 : 0) >= 2 ? found : std::vector<Subproject>{};
}

} // namespace corvane
