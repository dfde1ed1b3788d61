/*
 * Checks how a folder's subprojects are found, from the single glob up to the finished list. Glob
 * matching and the readers for package.json, YAML, Cargo and go.work declarations are tested on
 * their own first. The detection table then feeds manifest paths, manifest texts and source counts
 * per folder into one call, without touching a disk. Its cases cover declared workspaces, the
 * fallback to folders that hold a manifest, and the folding of inner folders into outer ones.
 */
#include "analysis/engine/folder/workspace_detection.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Flattens the result to "path:manifest:sources" entries, so one string comparison checks order,
// chosen manifest and counts together. No subprojects gives an empty string.
QString describe(const std::vector<Subproject>& found) {
  QStringList parts;
  for (const Subproject& s : found) parts << QStringLiteral("%1:%2:%3").arg(s.path, s.manifest).arg(s.sourceFiles);
  return parts.join(u' ');
}

TEST(WorkspaceGlobTest, GlobsMatchWholeSegmentsWithLetterCase) {
  struct Case {
    const char* glob;
    std::vector<const char*> matching;
    std::vector<const char*> notMatching;
  };
  const std::vector<Case> cases{
      {"packages/*", {"packages/a"}, {"packages", "packages/a/b", "Packages/a"}},
      {"Packages/*", {"Packages/a"}, {"packages/a"}},
      {"packages/**", {"packages", "packages/a/b"}, {"pkgs/a"}},
      {"**/pkg", {"pkg", "a/b/pkg"}, {"pkg/a", "apkg"}},
      {"a/**/b", {"a/b", "a/x/y/b"}, {"a/x"}},
      {"**", {"a", "a/b/c"}, {}},
      {"p*s/*-x", {"pkgs/a-x", "ps/-x"}, {"pkgs/a-y", "pkgs/x/a-x"}},
      {"a?[b]", {"a?[b]"}, {"ac[b]", "acb"}},
      {"/x", {}, {"x"}},
  };
  for (const Case& c : cases) {
    const WorkspaceGlob glob(QString::fromUtf8(c.glob));
    for (const char* path : c.matching) EXPECT_TRUE(glob.matches(QString::fromUtf8(path))) << c.glob << " " << path;
    for (const char* path : c.notMatching) EXPECT_FALSE(glob.matches(QString::fromUtf8(path))) << c.glob << " " << path;
  }
}

// Trying every way to share 400 segments among 40 double stars would practically never finish, so
// this test guards the matcher's cost as well as its answer.
TEST(WorkspaceGlobTest, ManyDoubleStarSegmentsOnALongPathStayCheap) {
  QStringList glob, path;
  for (int i = 0; i < 40; ++i) glob << "**" << "a*";
  // Every a* accepts every path segment, so the mismatch shows only at the closing z, the worst
  // case for backtracking.
  glob << "z";
  for (int i = 0; i < 400; ++i) path << "aaaa";
  EXPECT_FALSE(WorkspaceGlob(glob.join(u'/')).matches(path.join(u'/')));
  path << "z";
  EXPECT_TRUE(WorkspaceGlob(glob.join(u'/')).matches(path.join(u'/')));
}

TEST(WorkspaceReadersTest, DeclarationsAreReadByTheirOwnRules) {
  // Blank lines, comments and quotes disappear, and the next key at the margin ends the list, so x
  // under dependencies is not taken.
  EXPECT_EQ(yamlBlockList("name: app\nworkspace:\n  - pkgs/a  # core\n\n  # note\n  - \"pkgs/b c\"\ndependencies:\n  - x\n",
                          "workspace"),
            (QStringList{"pkgs/a", "pkgs/b c"}));
  // An inline list is not read and gives no value, which differs from an empty list: that means
  // the key was found but no entries followed.
  EXPECT_EQ(yamlBlockList("workspace: [pkgs/a]\n", "workspace"), std::nullopt);
  // Windows line ends must not stay attached to entries, and the leading exclamation mark is kept
  // because it marks an exclusion.
  EXPECT_EQ(yamlBlockList("packages:\r\n  - 'packages/*'\r\n  - '!**/test/**'\r\n", "packages"),
            (QStringList{"packages/*", "!**/test/**"}));
  // The first line that is not an item ends the block, so the later item is ignored.
  EXPECT_EQ(yamlBlockList("packages:\n  key: value\n  - late\n", "packages"), QStringList{});
  EXPECT_EQ(readPackageJsonWorkspaces(R"({"workspaces": {"packages": ["apps/*"]}})"), QStringList{"apps/*"});
  // Entries that aren't strings are dropped without losing the others.
  EXPECT_EQ(readPackageJsonWorkspaces(R"({"workspaces": ["a", 1, "b"]})"), (QStringList{"a", "b"}));
  EXPECT_EQ(readPackageJsonWorkspaces(R"({"workspaces": "apps/*"})"), std::nullopt);
  EXPECT_EQ(readPackageJsonWorkspaces("{not json"), std::nullopt);
  // Extremely deep nesting must end as unreadable input and not exhaust the stack.
  EXPECT_EQ(readPackageJsonWorkspaces(QString(100'000, u'[')), std::nullopt);
  // Exclusions come back as entries with an exclamation mark, the same form the YAML list uses.
  // The header is recognised despite its comment, and [workspace.package] is a different table
  // whose members are not read.
  EXPECT_EQ(cargoWorkspaceMembers("[package]\nname = \"x\"\n[workspace] # all\nmembers = [\n  \"crates/*\",\n]\n"
                                  "exclude = ['crates/old']\n[workspace.package]\nmembers = [\"no\"]\n"),
            (QStringList{"crates/*", "!crates/old"}));
  EXPECT_EQ(cargoWorkspaceMembers("[package]\nname = \"x\"\n"), std::nullopt);
  // A workspace table without members gives an empty list; only a missing table gives no value.
  EXPECT_EQ(cargoWorkspaceMembers("[workspace]\nresolver = \"2\"\n"), QStringList{});
  EXPECT_EQ(goWorkUses("go 1.22\nuse (\n  ./api\n  ./web // front end\n)\nuse ./cli\n"), (QStringList{"./api", "./web", "./cli"}));
  EXPECT_EQ(goWorkUses("go 1.22\n"), QStringList{});
  // Backslashes become slashes, and surrounding spaces, leading "./" and trailing slashes go. The
  // root itself becomes empty, while a parent step such as ../up is kept.
  for (const auto& [entry, normal] : std::vector<std::pair<QString, QString>>{
           {".\\packages\\a", "packages/a"}, {"./packages/a/", "packages/a"}, {"././x//", "x"}, {".", ""}, {"/", ""},
           {" ../up ", "../up"}})
    EXPECT_EQ(normaliseWorkspaceEntry(entry), normal) << entry.toStdString();
}

TEST(DetectSubprojectsTest, DeclaredWorkspacesAndManifestFoldersGiveTheSubprojects) {
  using Texts = std::map<QString, QString>;
  using Counts = std::map<QString, int>;
  struct Case {
    const char* name;
    QStringList manifests;
    // Keyed by the manifest's path; a manifest listed without its text declares nothing.
    Texts texts;
    // Sources lying directly in each folder; detection adds those of deeper folders itself.
    Counts counts;
    QString expected;
  };
  const Texts npmWorkspace{{"package.json", R"({"workspaces": ["packages/*"]})"}};
  // A lone declared member with sources gives nothing, and undeclared tools is not used to fill
  // up. In the fallback, one folder is enough beside a root manifest, as with server, but not
  // without one, as with e. Folding adds counts: a/b/c/d lies too deep to be offered, so a/b/c
  // gets 1+1=2. In the last case a gets 1+2=3 from a/x, while a.b counts for nobody. A hyphen
  // sorts before a slash, so a-b comes between a and a/c, and a/c must still fold into a.
  const std::vector<Case> cases{
      {"declared members, larger first, equal by path",
       {"package.json", "packages/b/package.json", "packages/a/package.json", "packages/c/package.json"}, npmWorkspace,
       {{"packages/a", 2}, {"packages/b", 5}, {"packages/c", 2}}, "packages/b:package.json:5 packages/a:package.json:2 packages/c:package.json:2"},
      {"one declared member with sources gives nothing", {"package.json", "packages/a/package.json", "packages/b/package.json", "tools/package.json"},
       npmWorkspace, {{"packages/a", 3}, {"tools", 4}}, ""},
      {"no declaration: the root counts as a project", {"pubspec.yaml", "server/package.json"},
       {{"pubspec.yaml", "name: app\n"}}, {{"server", 1}}, "server:package.json:1"},
      {"a declaration that matches nothing falls back", {"package.json", "server/package.json"},
       {{"package.json", R"({"workspaces": ["apps/*"]})"}}, {{"server", 1}}, "server:package.json:1"},
      {"platform folders under a root manifest", {"pubspec.yaml", "android/app/build.gradle"}, {}, {{"android/app", 3}}, ""},
      {"platform folders without a root manifest", {"android/app/build.gradle", "ios/Runner/Podfile"}, {},
       {{"android/app", 3}, {"ios/Runner", 2}}, "android/app:build.gradle:3 ios/Runner:Podfile:2"},
      {"fallback depth is three segments", {"a/b/c/package.json", "a/b/c/d/package.json", "x/go.mod"}, {},
       {{"a/b/c", 1}, {"a/b/c/d", 1}, {"x", 1}}, "a/b/c:package.json:2 x:go.mod:1"},
      {"declared members at any depth, inner ones folded in",
       {"package.json", "packages/a/package.json", "packages/a/tools/package.json", "deep/1/2/3/4/package.json"},
       {{"package.json", R"({"workspaces": ["packages/**", "deep/**"]})"}},
       {{"packages/a", 1}, {"packages/a/tools", 2}, {"deep/1/2/3/4", 1}}, "packages/a:package.json:3 deep/1/2/3/4:package.json:1"},
      {"skipped folders are never offered",
       {"examples/a/package.json", "Tests/b/package.json", ".github/c/package.json", "node_modules/d/package.json", "e/package.json"}, {},
       {{"examples/a", 1}, {"Tests/b", 1}, {".github/c", 1}, {"node_modules/d", 1}, {"e", 1}}, ""},
      {"tooling manifests make no candidate; the first name wins",
       {"a/Dockerfile", "b/Makefile", "c/tsconfig.json", "d/package.json", "d/Cargo.toml", "e/go.mod"}, {},
       {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}, "d:Cargo.toml:1 e:go.mod:1"},
      {"folders without sources are dropped", {"a/go.mod", "b/go.mod", "c/go.mod"}, {}, {{"a", 1}, {"b", 1}}, "a:go.mod:1 b:go.mod:1"},
      {"pnpm excludes", {"packages/x/package.json", "packages/test/x/package.json", "packages/y/package.json"},
       {{"pnpm-workspace.yaml", "packages:\n  - 'packages/**'\n  - '!**/test/**'\n"}},
       {{"packages/x", 1}, {"packages/test/x", 9}, {"packages/y", 1}}, "packages/x:package.json:1 packages/y:package.json:1"},
      {"cargo members and exclusions", {"Cargo.toml", "crates/new/Cargo.toml", "crates/old/Cargo.toml", "crates/more/Cargo.toml"},
       {{"Cargo.toml", "[workspace]\nmembers = [\"crates/*\"]\nexclude = [\"crates/old\"]\n"}},
       {{"crates/new", 2}, {"crates/old", 5}, {"crates/more", 1}}, "crates/new:Cargo.toml:2 crates/more:Cargo.toml:1"},
      {"go.work uses", {"go.work", "api/go.mod", "web/go.mod", "cli/go.mod"},
       {{"go.work", "use (\n  ./api\n  ./web // front end\n)\nuse ./cli\n"}}, {{"api", 1}, {"web", 1}, {"cli", 1}},
       "api:go.mod:1 cli:go.mod:1 web:go.mod:1"},
      {"case-sensitive patterns", {"Packages/a/package.json", "Packages/b/package.json"},
       {{"package.json", R"({"workspaces": ["packages/*"]})"}}, {{"Packages/a", 1}, {"Packages/b", 1}},
       "Packages/a:package.json:1 Packages/b:package.json:1"},  // by the fallback, not the pattern
      {"a folder sorting between a kept folder and its child", {"a/go.mod", "a-b/go.mod", "a/c/go.mod"}, {},
       {{"a", 1}, {"a-b", 1}, {"a/c", 1}}, "a:go.mod:2 a-b:go.mod:1"},
      {"sources below a kept folder count for it, a look-alike name for none",
       {"ab/go.mod", "a/x/y/go.mod", "a-b/c/go.mod", "a-b/go.mod", "a/go.mod"}, {},
       {{"a", 1}, {"a-b", 1}, {"a-b/c", 1}, {"a.b", 5}, {"a/x", 2}, {"ab", 1}}, "a:go.mod:3 a-b:go.mod:2 ab:go.mod:1"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(detectSubprojects(c.manifests, c.texts, c.counts)), c.expected) << c.name;
}

} // namespace
} // namespace corvane
