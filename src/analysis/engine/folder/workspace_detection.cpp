/*
 * Picks the sub-projects of a folder out of the project files found in it. detectSubprojects turns
 * their paths into candidate folders with one manifest each, and readWorkspacePatterns merges what
 * the root's declaration files list into include and exclude globs. Candidates that match the
 * globs decide the result; when there are none, a fallback judges folders by depth and name. Both
 * ways end in outermostSubprojects, which drops nested candidates and adds up source files. The
 * sort by folder has to come first: SkippedSegments owes its speed to that order and PrefixChain
 * its correctness, and both hold views into the candidates' strings.
 */
#include "analysis/engine/folder/workspace_detection.h"

#include "analysis/engine/folder/sandbox_limits.h"
#include "app/log/json_depth.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringTokenizer>

#include <nlohmann/json.hpp>

#include <QVarLengthArray>

#include <algorithm>

namespace corvane {
namespace {

// Looked up with the lower-cased file name, so entries must be lower-case. A folder with no
// project file besides these is no candidate.
const QSet<QString> kNeverCandidateManifests{"dockerfile", "docker-compose.yml", "docker-compose.yaml", "makefile",
                                             "tsconfig.json"};
// Used in the fallback alone, when the root is itself a project: "android/app" then counts as part
// of that root. Declared workspace members are not held against this set.
const QSet<QString> kPlatformFolders{"android", "ios", "macos", "linux", "windows", "web"};
// Entries must be lower-case, since isSkippedSubprojectSegment looks up the lower-cased segment.
const QSet<QString> kSkippedFolders{"vendor",   "vendored", "third_party", "third-party", "thirdparty", "external",
                                    "externals", "example",  "examples",    "sample",      "samples",    "demo",
                                    "demos",    "test",     "tests",       "testdata",    "test_data",  "fixtures",
                                    "__fixtures__"};

// One segment against a segment glob with "*" wildcards: the usual greedy match that backs up
// only to the last "*", linear in practice and at worst the product of the lengths.
bool segmentMatches(QStringView glob, QStringView text) {
  // `star` is the last "*" met, -1 before the first, and `resume` the text position where its
  // match currently ends. For "a*c" on "abcc" the "*" first takes "b", which leaves a "c" over,
  // then "bc", which fits.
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
  // The text is used up, so the glob may have had nothing but stars left: "ui*" matches "ui",
  // "ui-*" does not.
  return g == glob.size();
}

QStringList splitLines(const QString& text) {
  // "\r\n" comes first, or a Windows line end would count as two breaks with an empty line
  // between.
  static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
  return text.split(breaks);
}

// Whether a folder has a segment no sub-project lies in. Folders are asked in sorted order, so the
// answers for the segments the folder shares with the one before are taken over.
class SkippedSegments {
 public:
  bool in(const QString& folder) {
    size_t depth = 0;
    for (const QStringView segment : QStringTokenizer(folder, u'/')) {
      // An answer depends on the segment alone, so entries left deeper than the current folder
      // stay right. After "packages/ui", "packages/core" reuses the answer for "packages" and
      // looks up "core".
      if (depth < last_.size() && last_[depth].first == segment) {
        if (last_[depth++].second) return true;
        continue;
      }
      last_.resize(depth);
      last_.push_back({segment, isSkippedSubprojectSegment(segment)});
      if (last_[depth++].second) return true;
    }
    return false;
  }

 private:
  // Strings passed to in() must therefore outlive this object; a temporary would leave dangling
  // views.
  std::vector<std::pair<QStringView, bool>> last_;  // views into the previous folder, still alive
};

struct Candidate {
  QString folder;
  QString manifest;
};

// Folders met in sorted order, each kept while the paths that follow start with it: every text that
// starts with a folder comes right after it in that order, so the chain left is the folder at hand's
// prefixes, shortest first, and its holder is found without hashing or copying.
class PrefixChain {
 public:
  // Drops the folders `path` does not start with.
  void moveTo(QStringView path) {
    while (!chain_.empty() && !path.startsWith(chain_.back().text)) chain_.pop_back();
  }
  // Call moveTo(folder) first and push no folder twice: each link then starts with the one before
  // and is longer, which the binary search in holderOf relies on.
  void push(QStringView folder, size_t index) { chain_.push_back({folder, index}); }
  // The folder of the chain that is `path` or holds it; call after moveTo(path).
  std::optional<size_t> holderOf(QStringView path) const {
    if (chain_.empty()) return std::nullopt;
    // After moveTo each link is a prefix of `path`, so equal length means equal text.
    if (chain_.back().text.size() == path.size()) return chain_.back().index;
    // Sharing leading text is not enough to lie in a folder; the prefix must end at a slash. With
    // "pkg" and "pkg-ui" in the chain, "pkg-ui/src" has its slash at 6, which finds "pkg-ui" and
    // passes over "pkg".
    for (qsizetype slash = path.indexOf(u'/'); slash > 0; slash = path.indexOf(u'/', slash + 1)) {
      const auto at = std::lower_bound(chain_.begin(), chain_.end(), slash,
                                       [](const Link& link, qsizetype length) { return link.text.size() < length; });
      if (at != chain_.end() && at->text.size() == slash) return at->index;
    }
    return std::nullopt;
  }

 private:
  struct Link {
    QStringView text;
    size_t index;
  };
  std::vector<Link> chain_;
};

// The outermost of the sorted candidates, each with the source files in and below it, most source
// files first.
std::vector<Subproject> outermostSubprojects(const std::vector<const Candidate*>& sorted, const std::map<QString, int>& counts) {
  std::vector<const Candidate*> outermost;
  outermost.reserve(sorted.size());
  PrefixChain kept;
  for (const Candidate* candidate : sorted) {
    kept.moveTo(candidate->folder);
    // A folder sorts before what it holds, so "apps/web" is already kept when "apps/web/admin"
    // comes and is dropped.
    if (kept.holderOf(candidate->folder)) continue;
    kept.push(candidate->folder, outermost.size());
    outermost.push_back(candidate);
  }
  // The counts, sorted too, merged with the kept folders: each count goes to the folder holding it.
  std::vector<int> sourceFiles(outermost.size(), 0);
  PrefixChain holders;
  size_t next = 0;
  for (const auto& [folder, files] : counts) {
    // Folders equal to the counted one enter the chain too, so that files directly in a
    // sub-project count for it.
    for (; next < outermost.size() && outermost[next]->folder <= folder; ++next) {
      holders.moveTo(outermost[next]->folder);
      holders.push(outermost[next]->folder, next);
    }
    holders.moveTo(folder);
    // Counts outside the kept folders, such as the root's, are dropped. With 3 files in "apps/web"
    // and 12 in "apps/web/src", "apps/web" gets 15.
    if (const std::optional<size_t> holder = holders.holderOf(folder)) sourceFiles[*holder] += files;
  }
  std::vector<Subproject> result;
  result.reserve(outermost.size());
  // A folder without source files is left out here and so does not count towards the minimum of
  // two projects.
  for (size_t i = 0; i < outermost.size(); ++i)
    if (sourceFiles[i] > 0) result.push_back({outermost[i]->folder, outermost[i]->manifest, sourceFiles[i]});
  // Stable, so that folders with equal counts stay in folder order.
  std::stable_sort(result.begin(), result.end(),
                   [](const Subproject& a, const Subproject& b) { return a.sourceFiles > b.sourceFiles; });
  return result;
}

} // namespace

WorkspaceGlob::WorkspaceGlob(const QString& glob) {
  for (const QString& text : glob.split(u'/')) {
    const auto kind = text == u"**" ? Segment::Kind::anyDepth : text.contains(u'*') ? Segment::Kind::wildcard : Segment::Kind::literal;
    // "**/**" matches just what "**" does.
    if (kind == Segment::Kind::anyDepth && !segments_.empty() && segments_.back().kind == kind) continue;
    segments_.push_back({text, kind});
  }
}

bool WorkspaceGlob::matches(const QString& path) const {
  QVarLengthArray<QStringView, 16> parts;
  for (const QStringView part : QStringTokenizer(path, u'/')) parts.append(part);
  const qsizetype n = parts.size();
  // reachable[j]: the glob segments so far can consume exactly the first j path segments.
  QVarLengthArray<char, 32> first(n + 1, 0), second(n + 1, 0);
  char* reachable = first.data();
  char* next = second.data();
  reachable[0] = 1;
  for (const Segment& segment : segments_) {
    if (segment.kind == Segment::Kind::anyDepth) {
      char any = 0;
      for (qsizetype j = 0; j <= n; ++j) next[j] = any = char(any | reachable[j]);
    } else {
      // The other kinds consume exactly one segment. The buffer still holds flags of an earlier
      // round, so position 0 has to be cleared by hand.
      next[0] = 0;
      for (qsizetype j = 0; j < n; ++j)
        next[j + 1] = reachable[j] && (segment.kind == Segment::Kind::literal ? segment.text == parts[j]
                                                                              : segmentMatches(segment.text, parts[j]));
    }
    std::swap(reachable, next);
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
    for (const QChar c : segment) buffer.append(c >= u'A' && c <= u'Z' ? QChar(c.unicode() + 32) : c);
    // `lower` borrows the buffer's memory instead of copying it, so it must not be used or
    // returned beyond the buffer's life.
    lower = QString::fromRawData(buffer.constData(), buffer.size());
  } else {
    lower = segment.toString().toLower();
  }
  // Tooling folders and folders of vendored, example or test code, in one set: one look-up a segment.
  static const QSet<QString> skippedOrIgnored = [] {
    // Filled on the first call and kept from then on.
    QSet<QString> names = kSkippedFolders;
    for (const QString& name : sandboxLimits().ignoredFolders) names.insert(name.toLower());
    return names;
  }();
  return skippedOrIgnored.contains(lower);
}

QString normaliseWorkspaceEntry(const QString& entry) {
  QString result = entry.trimmed().replace(u'\\', u'/');
  while (result.startsWith(u"./")) result.remove(0, 2);
  while (result.endsWith(u'/')) result.chop(1);
  return result == u"." ? QString() : result;
}

std::optional<QStringList> yamlBlockList(const QString& text, const QString& key) {
  // The key must start its line and have nothing but a comment after the colon, so an indented key
  // of the same name is not taken.
  const QRegularExpression keyLine(u'^' + QRegularExpression::escape(key) + QStringLiteral("\\s*:\\s*(#.*)?$"));
  static const QRegularExpression item(QStringLiteral("^\\s*-\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s#]+))"));
  const QStringList lines = splitLines(text);
  qsizetype at = 0;
  while (at < lines.size() && !keyLine.match(lines[at]).hasMatch()) ++at;
  // No key means no declaration, while a key without items gives an empty list, which still counts
  // as one.
  if (at == lines.size()) return std::nullopt;
  QStringList items;
  for (++at; at < lines.size(); ++at) {
    const QString& line = lines[at];
    const QString bare = line.trimmed();
    if (bare.isEmpty() || bare.startsWith(u'#')) continue;
    // An unindented line ends the list unless it starts with "-": YAML lets items stand at the
    // same indentation as their key.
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
  // The depth is checked on the raw bytes, before the parser meets the nesting.
  if (jsonTooDeepAt(bytes) >= 0) return std::nullopt;
  // With exceptions off, malformed text gives a discarded value, which is no object and so reads
  // as no workspace.
  const nlohmann::json document = nlohmann::json::parse(bytes, nullptr, false);
  if (!document.is_object() || !document.contains("workspaces")) return std::nullopt;
  const nlohmann::json* value = &document["workspaces"];
  // The patterns may be the array itself or stand under "packages" in an object.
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
  // The bracket part runs across line ends, so an array may span several lines. The anchor at the
  // line start keeps "members" from matching within "default-members".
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
  // The section ends at the next line that opens with "[", or at the end of the text, which a
  // length of -1 stands for.
  const QString section = text.mid(found.capturedEnd(), next.hasMatch() ? next.capturedStart() - found.capturedEnd() : -1);
  QStringList entries = tomlStringArray(section, QStringLiteral("members"));
  // The "!" gives excludes the form readWorkspacePatterns sorts by, so both kinds travel in one
  // list.
  for (const QString& excluded : tomlStringArray(section, QStringLiteral("exclude"))) entries << u'!' + excluded;
  return entries;
}

QStringList goWorkUses(const QString& text) {
  static const QRegularExpression block(QStringLiteral("^\\s*use\\s*\\(([^)]*)\\)"), QRegularExpression::MultilineOption);
  // Shutting out "(" keeps the opening of a block from being read as a path.
  static const QRegularExpression single(QStringLiteral("^\\s*use\\s+([^\\s(]+)"), QRegularExpression::MultilineOption);
  QStringList uses;
  for (auto it = block.globalMatch(text); it.hasNext();)
    for (const QString& line : splitLines(it.next().captured(1))) {
      // "./tools // cli" gives "./tools"; a line with just a comment gives nothing.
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
    // A reader that returns an empty list still marks a declaration; go.work does so whenever its
    // text is present.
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
    // The "!" has to go before normalising, which strips "./" at the very start:
    // "!./packages/old/" excludes "packages/old".
    if (exclude) entry.remove(0, 1);
    const QString glob = normaliseWorkspaceEntry(entry);
    if (glob.isEmpty()) continue;
    (exclude ? patterns.excludes : patterns.includes).emplace_back(glob);
  }
  return patterns;
}

std::vector<Subproject> detectSubprojects(const QStringList& projectFilePaths, const std::map<QString, QString>& rootTexts,
                                          const std::map<QString, int>& sourceFilesByFolder) {
  // Each folder's manifest is the first of its project files by name; one sort orders both.
  std::vector<Candidate> found;
  found.reserve(size_t(projectFilePaths.size()));
  for (const QString& path : projectFilePaths) {
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString name = path.mid(slash + 1);
    if (!isProjectFile(name) || kNeverCandidateManifests.contains(name.toLower())) continue;
    found.push_back({slash < 0 ? QString() : path.left(slash), name});
  }
  // Compares code units, as the keys of the source file map are ordered; the merge in
  // outermostSubprojects needs both in the same order.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    const int byFolder = a.folder.compare(b.folder);
    return byFolder != 0 ? byFolder < 0 : a.manifest < b.manifest;
  });
  std::vector<const Candidate*> candidates;
  bool rootIsProject = false;
  for (const Candidate& candidate : found) {
    // Equal folders are neighbours now and the first manifest stands: "Cargo.toml" before
    // "package.json", since capitals sort first. The pointers hold as long as `found` is not
    // changed.
    if (!candidates.empty() && candidates.back()->folder == candidate.folder) continue;
    if (candidate.folder.isEmpty())
      rootIsProject = true;
    else
      candidates.push_back(&candidate);
  }

  SkippedSegments skipped;
  if (const auto patterns = readWorkspacePatterns(rootTexts)) {
    const auto any = [](const std::vector<WorkspaceGlob>& globs, const QString& path) {
      return std::any_of(globs.begin(), globs.end(), [&](const WorkspaceGlob& g) { return g.matches(path); });
    };
    std::vector<const Candidate*> members;
    for (const Candidate* candidate : candidates) {
      const QString& folder = candidate->folder;
      // An exclude wins over an include, whatever order they were declared in.
      if (any(patterns->includes, folder) && !any(patterns->excludes, folder) && !skipped.in(folder))
        members.push_back(candidate);
    }
    // Once a candidate matches, the declaration is final: if fewer than two sub-projects remain,
    // the result is empty and the fallback is not tried.
    if (!members.empty()) {
      std::vector<Subproject> subprojects = outermostSubprojects(members, sourceFilesByFolder);
      return subprojects.size() >= 2 ? subprojects : std::vector<Subproject>{};
    }
  }

  std::vector<const Candidate*> fallback;
  for (const Candidate* candidate : candidates) {
    const QString& folder = candidate->folder;
    // Two slashes make three segments, so "a/b/c" may pass and "a/b/c/d" is out.
    if (folder.count(u'/') > 2 || skipped.in(folder)) continue;
    if (rootIsProject && kPlatformFolders.contains(folder.section(u'/', 0, 0).toLower())) continue;
    fallback.push_back(candidate);
  }
  std::vector<Subproject> subprojects = outermostSubprojects(fallback, sourceFilesByFolder);
  // A root project counts as one of the two, though it is not listed, so a single sub-project
  // below it is enough.
  return subprojects.size() + (rootIsProject ? 1 : 0) >= 2 ? subprojects : std::vector<Subproject>{};
}

} // namespace corvane
