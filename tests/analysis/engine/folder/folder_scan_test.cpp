/*
 * Runs the whole folder scan on small projects on disk and checks which of its outcomes comes
 * back: data, a refusal with a reason, or cancelled. A counting file system around the real one
 * shows how often folders are listed. The last two tests cover parsing a list of evidence paths
 * and the sentences for preparation failures.
 */
#include "analysis/engine/folder/folder_scan.h"
#include "analysis/engine/folder/local_file_system.h"
#include "counting_file_system.h"
#include "project_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::ProjectFixture;

// The scan takes a stop flag. This one stays false, so the scans given it run to their end.
const std::atomic<bool> kGoOn{false};

TEST(FolderScanTest, TheSampleProjectScansToItsSubprojectsAndSamplesInOneWalk) {
  const testing::SampleProject sample;
  const ProjectFixture& project = sample.project;
  auto disk = std::make_shared<testing::CountingFileSystem>(localFileSystem());
  const FolderScanOutcome outcome = scanProjectFolder(project.root(), kGoOn, disk);
  ASSERT_TRUE(std::holds_alternative<FolderScanData>(outcome));
  const auto& data = std::get<FolderScanData>(outcome);
  EXPECT_EQ(data.survey.filesRead, 12);
  EXPECT_EQ(data.limits.surveyMaxFileBytes, 131'072);
  EXPECT_EQ(data.limits.listingPageEntries, 200);
  // "link_into_git" is denied for where it leads, as its own name is on no list.
  EXPECT_EQ(data.samples.denied, (QStringList{".git", "Build", "link_into_git", "node_modules"}));
  EXPECT_EQ(data.samples.secret, (QStringList{".env", "id_rsa", "home/.docker/config.json"}));
  ASSERT_EQ(data.subprojects.size(), 2u);
  EXPECT_EQ(data.subprojects[0], (Subproject{"packages/api", "package.json", 1}));
  EXPECT_EQ(data.subprojects[1], (Subproject{"packages/web", "package.json", 1}));
  // One walk: every folder is listed once.
  // One walk lists each of root, home, home/.docker, packages, its two packages, src and src/util once.
  EXPECT_EQ(disk->lists(), 8);
}

TEST(FolderScanTest, EmptyUnreadableAndStoppedScansAreTold) {
  ProjectFixture images;
  images.write("a.png", "png");
  // Turns the three possible outcomes into one word, so that a single comparison covers each case.
  const auto reason = [](const FolderScanOutcome& outcome) -> QString {
    if (const auto* refused = std::get_if<FolderScanRefused>(&outcome)) return refused->reason;
    return std::holds_alternative<FolderScanCancelled>(outcome) ? "cancelled" : "scanned";
  };
  EXPECT_EQ(reason(scanProjectFolder(images.root(), kGoOn, localFileSystem())), "empty");
  EXPECT_EQ(reason(scanProjectFolder(images.path("gone"), kGoOn, localFileSystem())), "folder");
  EXPECT_EQ(reason(scanProjectFolder("/", kGoOn, localFileSystem())), "folder");
  // With the flag already set, the folder that was "empty" above now gives "cancelled", so
  // stopping wins over that answer.
  const std::atomic<bool> stopped{true};
  EXPECT_EQ(reason(scanProjectFolder(images.root(), stopped, localFileSystem())), "cancelled");
}

TEST(FolderScanTest, EvidenceListsKeepOnlyNonBlankStrings) {
  // Strings are kept untrimmed, as " b " shows, and blank ones and numbers are dropped. Input that
  // is not a JSON array gives an empty list, and so do ten thousand opening brackets, which must
  // not exhaust the stack.
  const std::vector<std::pair<QString, QStringList>> cases{
      {R"(["src/a.ts", "  ", 3, " b "])", {"src/a.ts", " b "}},
      {"", {}}, {"not json", {}}, {R"({"a": 1})", {}}, {"[", {}}, {QString(10'000, u'['), {}}};
  for (const auto& [text, paths] : cases) EXPECT_EQ(parseEvidenceList(text), paths) << text.left(20).toStdString();
}

TEST(FolderScanTest, PreparationFailuresReadAsSentences) {
  EXPECT_EQ(preparationFailureText("folder"), "The project folder cannot be read. Check that it still exists.");
  EXPECT_EQ(preparationFailureText("empty"), "There is no source text to read in this folder.");
  EXPECT_EQ(preparationFailureText("window"),
            "The context window this model gets on this computer is too small to analyse a codebase.");
  EXPECT_EQ(preparationFailureText("platform"), "Codebase analysis runs on a desktop computer.");
  EXPECT_EQ(preparationFailureText("cancelled"), "Codebase analysis is not available.");
}

} // namespace
} // namespace corvane
