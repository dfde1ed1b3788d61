/*
 * Tests the sandbox through which a project folder is resolved, listed, walked and read, together
 * with the disk layer below it. The fixture opens a sandbox on a sample project through a file
 * system that counts calls and can run a hook just before a read. Tests use the counts to show
 * what was decided without the disk, and the hook to change files between a check and the read.
 * Resolving, listing and walking refuse by throwing a SandboxViolation, while readText and
 * checkLink hand back a reason.
 */
#include "analysis/engine/folder/empty_file_system.h"
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/folder/project_sandbox.h"
#include "analysis/engine/folder/project_walk.h"
#include "app/log/errors.h"
#include "counting_file_system.h"
#include "project_fixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::CountingFileSystem;
using testing::ProjectFixture;

// The hints are compared word for word, so a change of wording in the sandbox has to be repeated
// here.
const QString kRelativeHint = "Use a path relative to the project folder, such as \"src/main.dart\", without \"..\".";
const QString kDeniedHint = "Look at the project's own source folders instead.";
const QString kMissingHint = "List the parent folder with code_list_directory first.";

class ProjectSandboxTest : public ::testing::Test {
 protected:
  ProjectSandboxTest() {
    // The test keeps its own pointer to the file system it gives the sandbox, so it can read the
    // counters and set the hook while the sandbox uses it.
    disk = std::make_shared<CountingFileSystem>(localFileSystem());
    sandbox = std::make_unique<ProjectSandbox>(openProjectSandbox(project.root(), disk));
  }

  testing::SampleProject sample;
  // These refer into sample, so sample has to be declared before them: members are initialised in
  // the order of declaration.
  ProjectFixture& outside = sample.outside;
  ProjectFixture& project = sample.project;
  std::shared_ptr<CountingFileSystem> disk;
  std::unique_ptr<ProjectSandbox> sandbox;
};

TEST_F(ProjectSandboxTest, PathCasesResolveOrRefuseWithExactTexts) {
  struct Case {
    QString path;
    QString relative;  // on success
    FsKind kind = FsKind::missing;
    std::optional<SandboxRefusal> refusal;
    QString message;
    QString hint;
    // False marks a refusal that must follow from the text of the path alone, before any file
    // system call.
    bool touchesDisk = true;
  };
  // A link keeps its own relative name and takes the kind of its target. "node_modules/x.js" is
  // refused by name without the disk, but "link_into_git" has to be followed first. Messages about
  // links and missing files show the tidied path, so "src//nope.ts" is reported as "src/nope.ts".
  // A pipe is neither file nor folder and counts as missing.
  const std::vector<Case> cases{
      {"", "", FsKind::directory},
      {".", "", FsKind::directory},
      {"src/./main.ts", "src/main.ts", FsKind::file},
      {"src\\main.ts", "src/main.ts", FsKind::file},
      {"link_to_file", "link_to_file", FsKind::file},
      {"link_to_folder", "link_to_folder", FsKind::directory},
      {"../x", {}, {}, SandboxRefusal::outsideRoot, "The path \"../x\" leaves the project folder.", kRelativeHint, false},
      {"/etc", {}, {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"/etc\" is not.", kRelativeHint, false},
      {"~", {}, {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"~\" is not.", kRelativeHint, false},
      {"~/x", {}, {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"~/x\" is not.", kRelativeHint, false},
      {"C:/x", {}, {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"C:/x\" is not.", kRelativeHint, false},
      {"src/con.txt", {}, {}, SandboxRefusal::missing, "That is not a valid path.", kRelativeHint, false},
      {"node_modules/x.js", {}, {}, SandboxRefusal::deniedPath,
       "\"node_modules/x.js\" is generated or tooling content and is not part of the analysis.", kDeniedHint, false},
      {"Pods/A.swift", {}, {}, SandboxRefusal::deniedPath,
       "\"Pods/A.swift\" is generated or tooling content and is not part of the analysis.", kDeniedHint, false},
      {"Build/out.txt", {}, {}, SandboxRefusal::deniedPath,
       "\"Build/out.txt\" is generated or tooling content and is not part of the analysis.", kDeniedHint, false},
      {"link_into_git", {}, {}, SandboxRefusal::deniedPath,
       "\"link_into_git\" is generated or tooling content and is not part of the analysis.", kDeniedHint},
      {"./link_outside", {}, {}, SandboxRefusal::outsideRoot, "The path \"link_outside\" points outside the project folder.", kRelativeHint},
      {"link_dangling", {}, {}, SandboxRefusal::missing, "There is no \"link_dangling\" in the project folder.", kMissingHint},
      {"src//nope.ts", {}, {}, SandboxRefusal::missing, "There is no \"src/nope.ts\" in the project folder.", kMissingHint},
      {"pipe", {}, {}, SandboxRefusal::missing, "There is no \"pipe\" in the project folder.", kMissingHint},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    // Opening the sandbox and the earlier cases have already used the disk, so only the difference
    // counts.
    const int callsBefore = disk->calls();
    if (!c.refusal) {
      const ResolvedPath resolved = sandbox->resolve(c.path);
      EXPECT_EQ(resolved.relative, c.relative);
      EXPECT_EQ(resolved.kind, c.kind);
      // The slash after the root matters: without it a sibling whose name merely begins with the
      // root's name would pass.
      EXPECT_TRUE(resolved.absolute == project.root() || resolved.absolute.startsWith(project.root() + '/'));
      continue;
    }
    try {
      sandbox->resolve(c.path);
      ADD_FAILURE() << "resolved";
    } catch (const SandboxViolation& violation) {
      // Compared by name, so that a failure prints a readable word.
      EXPECT_EQ(enumName(violation.refusal()), enumName(*c.refusal));
      EXPECT_EQ(violation.message(), c.message);
      EXPECT_EQ(violation.hint(), c.hint);
    }
    if (!c.touchesDisk) EXPECT_EQ(disk->calls(), callsBefore);
  }
}

TEST_F(ProjectSandboxTest, AListingSortsFoldersFirstAndNamesWhyEachSkippedEntryIsLeftOut) {
  const FolderListing root = sandbox->list("");
  // Each entry becomes one string, with "/" marking a folder and "@" a link. "link_to_folder/@"
  // therefore stands among the folders, although it is a link.
  QStringList entries;
  for (const ListedEntry& e : root.entries)
    entries << e.path + (e.isFolder ? "/" : "") + (e.isLink ? "@" : "");
  EXPECT_EQ(entries, (QStringList{"home/", "link_to_folder/@", "packages/", "src/", ".env.example", "huge.txt", "id_rsa.pub",
                                  "limit_exact.txt", "limit_over.txt", "link_to_file@", "package.json", "zero_at_8191.txt",
                                  "zero_at_8192.txt"}));
  QStringList skipped;
  for (const SkippedEntry& s : root.skipped) skipped << s.path + " " + s.reason;
  EXPECT_EQ(skipped, (QStringList{".env secret", ".git denied", "Build denied", "id_rsa secret", "link_dangling broken_link",
                                  "link_into_git denied", "link_outside outside_root", "logo.PNG binary", "node_modules denied"}));
  // Paths are given from the project folder and not from the folder being listed, so they can be
  // passed straight back to the sandbox.
  EXPECT_EQ(sandbox->list("packages/web").entries.front().path, "packages/web/index.ts");
  try {
    sandbox->list("src/main.ts");
    ADD_FAILURE() << "listed a file";
  } catch (const SandboxViolation& violation) {
    EXPECT_EQ(violation.refusal(), SandboxRefusal::wrongKind);
    EXPECT_EQ(violation.message(), "\"src/main.ts\" is a file, not a folder.");
    EXPECT_EQ(violation.hint(), "Use code_read_file for a file.");
  }
}

TEST_F(ProjectSandboxTest, TheWalkGivesEachFoldersSkipsThenFilesThenSubFoldersAndNeverFollowsFolderLinks) {
  project.write("b/z.txt", "z");
  project.write("A/y.txt", "y");
  ProjectWalk walk(*sandbox);
  QStringList events;
  // next gives one event at a time and an empty result at the end. The events are flattened to "F
  // path" for a file and "S path reason" for a skip.
  while (auto event = walk.next())
    events << (event->type == WalkEvent::Type::fileFound ? "F " + event->path : "S " + event->path + " " + event->reason);
  // The root's skips and files come first, then each subfolder in turn. "link_to_file" is found
  // like a file, but "link_to_folder" gives no event at all, so its content is not reported under
  // a second path.
  EXPECT_EQ(events, (QStringList{
                        "S .env secret", "S .git denied", "S Build denied", "S id_rsa secret", "S link_dangling broken_link",
                        "S link_into_git denied", "S link_outside outside_root", "S logo.PNG binary", "S node_modules denied",
                        "F .env.example", "F huge.txt", "F id_rsa.pub", "F limit_exact.txt", "F limit_over.txt",
                        "F link_to_file", "F package.json", "F zero_at_8191.txt", "F zero_at_8192.txt",
                        "F A/y.txt", "F b/z.txt", "S home/.docker/config.json secret",
                        "F packages/api/package.json", "F packages/api/server.ts",
                        "F packages/web/index.ts", "F packages/web/package.json",
                        "F src/main.ts", "F src/util/strings.ts"}));
}

TEST_F(ProjectSandboxTest, TheWalkListsNothingBeforeItIsAskedAndStopsWhenTheCallerDoes) {
  ProjectWalk walk(*sandbox, "packages");
  // Neither opening the sandbox nor creating the walk has listed a folder. The first listing waits
  // for next.
  EXPECT_EQ(disk->lists(), 0);
  EXPECT_EQ(walk.next()->path, "packages/api/package.json");
  EXPECT_EQ(disk->lists(), 2);  // packages and packages/api, not packages/web
  ProjectWalk refused(*sandbox, "../elsewhere");
  // A bad start folder is refused by the first call to next and not by the constructor, so that
  // call is the one to guard.
  EXPECT_THROW(refused.next(), SandboxViolation);
}

TEST_F(ProjectSandboxTest, ReadingTextRefusesSecretsBinariesLargeFilesAndWhatIsNoFile) {
  // All of these come back as a reason with no text, not as an exception. Folders, pipes and
  // dangling links share the reason "unreadable".
  const std::vector<std::pair<QString, QString>> refusals{
      {".env", "secret"}, {"home/.docker/config.json", "secret"}, {"logo.PNG", "binary"},
      {"zero_at_8191.txt", "binary"}, {"limit_over.txt", "too_large"}, {"huge.txt", "too_large"},
      {"pipe", "unreadable"}, {"src", "unreadable"}, {"link_dangling", "unreadable"},
      {"link_outside", "outside_root"}, {"link_into_git", "denied"}, {"node_modules/lib/index.js", "denied"},
      {"/etc/passwd", "outside_root"}};
  for (const auto& [path, reason] : refusals) {
    const TextRead read = sandbox->readText(path);
    EXPECT_EQ(read.reason, reason) << path.toStdString();
    EXPECT_FALSE(read.text) << path.toStdString();
  }
  // The zero byte at index 8192 lies just past the part that is checked, so the file counts as
  // text. The size of 8208 shows that the text is not cut at the zero.
  EXPECT_EQ(sandbox->readText("zero_at_8192.txt").text->size(), 8'192 + 16);
  EXPECT_EQ(sandbox->readText("limit_exact.txt").text->size(), 131'072);
  EXPECT_EQ(sandbox->readText("link_to_file").text, "export const a = 1;\nexport const b = 2;\n");
  // A lone 0xe9 byte is not valid UTF-8. It becomes the replacement character and the file is
  // still read.
  project.write("latin1.txt", "caf\xe9");
  EXPECT_EQ(sandbox->readText("latin1.txt").text, QString("caf") + QChar(0xfffd));
  // Reading one byte more than the limit of 131,072 is enough to know that a file is too large, so
  // even the huge file must not be read whole.
  EXPECT_LE(disk->largestRead(), 131'073);
}

TEST_F(ProjectSandboxTest, AFileSwappedBetweenCheckAndReadIsJudgedByWhatWasOpened) {
  outside.write("dir/a.txt", "outside\n");
  // Larger than the limit on purpose: if the size were judged before the place, the swaps that
  // lead here would give "too_large" and not "outside_root".
  outside.write("big.txt", QByteArray(200'000, 'x'));
  project.write("dir/a.txt", "inside\n");
  project.write("swap.txt", "inside\n");
  project.write("grow.txt", "small\n");
  project.write("fifo.txt", "inside\n");
  project.write("relink.txt", "inside\n");
  const auto swapIn = [&](const QString& relative, auto&& replace) {
    // The hook runs inside readText, immediately before the disk is read, so the replacement
    // appears after any earlier check. It clears the path whether a file or a folder is there.
    // Running it twice in one read does no harm, as it builds the same state again.
    disk->setBeforeRead([&, relative] {
      QFile::remove(project.path(relative));
      QDir(project.path(relative)).removeRecursively();
      replace();
    });
    const TextRead read = sandbox->readText(relative);
    // Cleared at once, so that later reads and the next swap are not changed by this one.
    disk->setBeforeRead({});
    return read.reason;
  };
  // A plain file is opened without a resolve first; a link swapped in for it is then resolved.
  EXPECT_EQ(swapIn("swap.txt", [&] { project.link("swap.txt", outside.path("big.txt")); }), "outside_root");
  // A link is resolved, then its target opened: a target swapped for a link outward meanwhile is refused.
  project.write("target.txt", "inside\n");
  project.link("via_link.txt", "target.txt");
  int reads = 0;
  disk->setBeforeRead([&] {
    if (++reads != 2) return;  // the first read tries the link itself
    QFile::remove(project.path("target.txt"));
    project.link("target.txt", outside.path("big.txt"));
  });
  // The last step of the path has become a link, which readBytes does not follow, so even the
  // resolved target cannot be opened. The count of two shows that the sandbox does not resolve and
  // try a third time.
  EXPECT_EQ(sandbox->readText("via_link.txt").reason, "unreadable");
  EXPECT_EQ(reads, 2);
  disk->setBeforeRead({});
  // A parent folder swapped for a link: the open follows it, the opened file's real place refuses it.
  disk->setBeforeRead([&] {
    // swapIn replaces the file itself, but here the folder above it changes, so the hook is
    // written out.
    QDir(project.path("dir")).removeRecursively();
    project.link("dir", outside.path("dir"));
  });
  EXPECT_EQ(sandbox->readText("dir/a.txt").reason, "outside_root");
  disk->setBeforeRead({});
  // Opening a pipe that nobody writes to normally waits, so this case also shows that the read
  // does not hang.
  EXPECT_EQ(swapIn("fifo.txt", [&] { project.fifo("fifo.txt"); }), "unreadable");
  // The file was small before the hook ran and is one byte over the limit when read, so the size
  // has to come from the opened file.
  EXPECT_EQ(swapIn("grow.txt", [&] { project.write("grow.txt", QByteArray(131'073, 'g')); }), "too_large");
  // This link stays inside the project. It is refused because the secret rules are applied to the
  // target's name as well.
  EXPECT_EQ(swapIn("relink.txt", [&] { project.link("relink.txt", ".env"); }), "secret");
  EXPECT_LE(disk->largestRead(), 131'073);
}

TEST_F(ProjectSandboxTest, LinksAreCheckedByWhereTheyLead) {
  // A link to a folder is allowed, with no reason against it, but is marked so that a caller does
  // not treat it as a file.
  EXPECT_EQ(sandbox->checkLink("link_to_folder").leadsToNonFile, true);
  EXPECT_EQ(sandbox->checkLink("link_to_folder").reason, std::nullopt);
  EXPECT_EQ(sandbox->checkLink("link_to_file").leadsToNonFile, false);
  EXPECT_EQ(sandbox->checkLink("link_outside").reason, "outside_root");
  EXPECT_EQ(sandbox->checkLink("link_into_git").reason, "denied");
  EXPECT_EQ(sandbox->checkLink("link_dangling").reason, "broken_link");
  // The link's own name would pass every rule, so the reason can only come from its target.
  project.link("innocent_name", ".env");
  EXPECT_EQ(sandbox->checkLink("innocent_name").reason, "secret");
}

TEST_F(ProjectSandboxTest, ChargesStopAtTheAllowanceExactly) {
  EXPECT_EQ(sandbox->readAllowance(), 4'194'304);
  // Leaves exactly one byte. Charging 2 would make 4,194,305, one over the allowance, so it is
  // refused as a whole and the count stays where it was. The single byte charged afterwards still
  // fits.
  sandbox->charge(4'194'303);
  try {
    sandbox->charge(2);
    ADD_FAILURE() << "charged past the allowance";
  } catch (const SandboxViolation& violation) {
    EXPECT_EQ(violation.refusal(), SandboxRefusal::budgetExhausted);
    EXPECT_EQ(violation.message(), "This run has read all the project text it may.");
    EXPECT_EQ(violation.hint(), "Answer with what you have already read.");
  }
  EXPECT_EQ(sandbox->bytesCharged(), 4'194'303);
  sandbox->charge(1);
  EXPECT_EQ(sandbox->bytesCharged(), 4'194'304);
  // 2,000 is the last value that leaves the allowance alone. From 2,001 it becomes 16,777,216,
  // four times as much.
  sandbox->raiseReadAllowance(2'000);
  EXPECT_EQ(sandbox->readAllowance(), 4'194'304);
  sandbox->raiseReadAllowance(2'001);
  EXPECT_EQ(sandbox->readAllowance(), 16'777'216);
}

TEST(OpenProjectSandboxTest, TheRootMustBeAFolderAndTheDiskRootIsOnlyForTheEmptyFileSystem) {
  ProjectFixture project;
  project.write("a.txt", "a");
  // Gives the violation as text and adds " +hint" if it has one, so the expected strings below
  // also say that these refusals carry no hint.
  const auto refusal = [](const QString& root, std::shared_ptr<const ProjectFileSystem> fs) -> QString {
    try {
      openProjectSandbox(root, std::move(fs));
      return "opened";
    } catch (const SandboxViolation& violation) {
      return violation.text() + (violation.hint() ? " +hint" : "");
    }
  };
  EXPECT_EQ(refusal(project.path("nope"), localFileSystem()), "SandboxViolation(missing): The project folder cannot be read.");
  EXPECT_EQ(refusal("/", localFileSystem()), "SandboxViolation(missing): The project folder cannot be read.");
  EXPECT_EQ(refusal(project.path("a.txt"), localFileSystem()), "SandboxViolation(wrongKind): The project path is not a folder.");
  // The same folder written with a trailing "/." is accepted, so the root need not arrive in its
  // tidiest form.
  EXPECT_EQ(refusal(project.root() + "/.", localFileSystem()), "opened");
  project.commitAll("initial");
  const FolderListing committed = openProjectSandbox(project.root(), localFileSystem()).list("");
  // Committing creates a .git folder. It is listed as skipped with its reason instead of
  // vanishing, and a.txt remains the only entry.
  EXPECT_EQ(committed.skipped, (std::vector<SkippedEntry>{{".git", "denied"}}));
  ASSERT_EQ(committed.entries.size(), 1u);
  EXPECT_EQ(committed.entries[0].path, "a.txt");

  // The disk root is refused for the real file system above but accepted here. The sandbox then
  // has a root folder and nothing in it: resolving a name throws, and reading one reports
  // "unreadable".
  const ProjectSandbox empty = openProjectSandbox("/", std::make_shared<EmptyFileSystem>());
  EXPECT_EQ(empty.resolve("").kind, FsKind::directory);
  EXPECT_TRUE(empty.list("").entries.empty());
  EXPECT_THROW(empty.resolve("src"), SandboxViolation);
  EXPECT_EQ(empty.readText("src/a.txt").reason, "unreadable");
  EXPECT_EQ(empty.fileSystem().modifiedMs("/"), std::nullopt);
}

TEST(LocalFileSystemTest, ModificationTimesRoundDownToMillisecondsAlsoBeforeTheEpoch) {
  // The arguments are seconds and nanoseconds, with the nanoseconds counted forward even when the
  // seconds are negative. Thus -1 s and 999,999,999 ns is one nanosecond before zero and rounds
  // down to -1, where cutting off the fraction would give 0. Likewise -2 s and 500,000,000 ns is
  // -1.5 s, or -1,500.
  EXPECT_EQ(floorMilliseconds(1, 999'999'999), 1'999);
  EXPECT_EQ(floorMilliseconds(0, 0), 0);
  EXPECT_EQ(floorMilliseconds(-1, 999'999'999), -1);
  EXPECT_EQ(floorMilliseconds(-1, 0), -1'000);
  EXPECT_EQ(floorMilliseconds(-2, 500'000'000), -1'500);
  ProjectFixture project;
  project.write("a.txt", "a");
  const LocalFileSystem disk;
  // A time in seconds would be about a thousand times smaller and fail here. So would a missing
  // time, which value_or turns into 0.
  EXPECT_GT(disk.modifiedMs(project.path("a.txt")).value_or(0), 1'600'000'000'000);
  EXPECT_EQ(disk.modifiedMs(project.path("nope")), std::nullopt);
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

TEST(LocalFileSystemTest, AReadReportsWhereTheOpenedFileReallyIs) {
  testing::ProjectFixture project;
  project.write("a/b.txt", "text\n");
  project.link("via", "a");
  project.link("b_link.txt", "a/b.txt");
  // The root's own path may pass through links (a temporary folder often does); the sandbox
  // resolves it once, and so does this test.
  const QString root = localFileSystem()->resolve(project.root());
  const QString real = root + "/a/b.txt";
  // Four spellings of one file, which must all report the same real path. The sandbox relies on
  // that path to notice a parent folder that was swapped for a link.
  const std::vector<std::pair<QString, const char*>> cases{
      {real, "a plain path is its own real place"},
      {root + "/via/b.txt", "a folder link on the way"},
      {root + "/./a/b.txt", "a path that is not plain"},
      {root + "/a//b.txt", "an empty segment"},
  };
  for (const auto& [path, name] : cases) {
    // The cap of 100 bytes is well above the five in the file, so the content comes back whole.
    const FileBytes read = localFileSystem()->readBytes(path, 100);
    EXPECT_EQ(read.openedPath, real) << name;
    EXPECT_EQ(read.bytes, "text\n") << name;
  }
  // A link in the last step is refused, although the link "via" on the way was followed. The
  // sandbox therefore has to resolve such a link before it reads, and cannot be led elsewhere by a
  // late swap of the file itself.
  EXPECT_THROW(localFileSystem()->readBytes(root + "/b_link.txt", 100), FileSystemException);
  EXPECT_THROW(localFileSystem()->readBytes(root + "/a/missing.txt", 100), FileSystemException);
}

} // namespace
} // namespace corvane
