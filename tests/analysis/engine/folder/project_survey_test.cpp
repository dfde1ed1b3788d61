/*
 * Surveys small projects on a real disk and checks the numbers, samples and limits that come out.
 * Most tests build a temporary project, open a sandbox on its root and pass that sandbox to the
 * survey along with a stop flag. The survey's result is then read directly or as manifest JSON,
 * and the sandbox's read allowance is checked afterwards because it depends on what was found. The
 * last two tests need no disk: one checks line and language rules, the other fills a survey by
 * hand to reach the manifest's caps.
 */
#include "analysis/engine/folder/language_table.h"
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/folder/project_survey.h"
#include "analysis/engine/folder/sandbox_limits.h"
#include "counting_file_system.h"
#include "project_fixture.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using testing::ProjectFixture;

// The survey takes its stop flag by reference; false lets it run to its end.
const std::atomic<bool> kGoOn{false};

TEST(ProjectSurveyTest, TheSampleProjectSurveysToItsManifestSamplesAndSourceFolders) {
  const testing::SampleProject sample;
  const ProjectFixture& project = sample.project;
  // Wraps the real file system so that the largest single read can be checked after the survey.
  auto disk = std::make_shared<testing::CountingFileSystem>(localFileSystem());
  ProjectSandbox sandbox = openProjectSandbox(project.root(), disk);
  SkipSamples samples;
  const ProjectSurvey survey = surveyProject(sandbox, kGoOn, &samples);
  EXPECT_EQ(surveyManifestJson(survey).dump(),
            R"({"files":12,"lines":14,"source_files":4,)"
            R"("languages":[{"name":"TypeScript","files":4,"lines":5},{"name":"Other","files":3,"lines":4},)"
            R"({"name":"JSON","files":3,"lines":3},{"name":"Text","files":2,"lines":2}],)"
            R"("manifest_files":["package.json","packages/api/package.json","packages/web/package.json"],)"
            R"("top_level":[{"path":"packages/","files":4,"children":["api/","web/"]},)"
            R"({"path":"src/","files":2,"children":["main.ts","util/"]},{"path":".env.example"},{"path":"id_rsa.pub"},)"
            R"({"path":"limit_exact.txt"},{"path":"link_to_file"},{"path":"package.json"},{"path":"zero_at_8192.txt"}],)"
            R"("skipped":{"binary":2,"broken_link":1,"denied":4,"outside_root":1,"secret":3,"too_large":2},)"
            R"("truncated":false})");
  // The sample lists match the counts above, four denied and three secret. The link into .git is
  // denied like the folder itself, while id_rsa.pub stays in the listing although id_rsa is
  // secret.
  EXPECT_EQ(samples.denied, (QStringList{".git", "Build", "link_into_git", "node_modules"}));
  EXPECT_EQ(samples.secret, (QStringList{".env", "id_rsa", "home/.docker/config.json"}));
  // Counts belong to the folder directly holding the file: src has 1 here, though its top-level
  // entry shows 2 with src/util included.
  EXPECT_EQ(survey.sourceFilesByFolder,
            (std::map<QString, int>{{"packages/api", 1}, {"packages/web", 1}, {"src", 1}, {"src/util", 1}}));
  EXPECT_LE(disk->largestRead(), 131'073);
  EXPECT_EQ(sandbox.readAllowance(), 4'194'304);
}

TEST(ProjectSurveyTest, TheSurveyStopsAtItsFileCountAndWhenStopped) {
  ProjectFixture project;
  // Exactly 20,000 files is the boundary: all are read and nothing is reported as cut.
  for (int i = 0; i < 20'000; ++i) project.write(QStringLiteral("f/%1.c").arg(i), "int x;\n");
  ProjectSandbox sandbox = openProjectSandbox(project.root(), localFileSystem());
  const ProjectSurvey whole = surveyProject(sandbox, kGoOn);
  EXPECT_EQ(whole.filesRead, 20'000);
  EXPECT_FALSE(whole.truncated);
  EXPECT_EQ(sandbox.readAllowance(), 16'777'216);  // over 2,000 source files

  project.write("g.c", "int y;\n");
  // With one file more, the count stays at 20,000 and only the truncated flag tells that something
  // was left out.
  const ProjectSurvey cut = surveyProject(sandbox, kGoOn);
  EXPECT_EQ(cut.filesRead, 20'000);
  EXPECT_TRUE(cut.truncated);

  // A flag set before the start reads nothing, yet the result is marked truncated, so it can't
  // pass for an empty project.
  const std::atomic<bool> stopped{true};
  const ProjectSurvey none = surveyProject(sandbox, stopped);
  EXPECT_EQ(none.filesRead, 0);
  EXPECT_TRUE(none.truncated);
}

TEST(ProjectSurveyTest, TopLevelFoldersListTheirFirst15ChildrenAndImagesAloneReadNothing) {
  ProjectFixture project;
  // Padding to two digits makes name order equal number order, so the first 15 children end at
  // 14.md.
  for (int i = 0; i < 20; ++i) project.write(QStringLiteral("docs/%1.md").arg(i, 2, 10, QChar('0')), "# t\n");
  project.write("art/logo.png", "png");
  ProjectSandbox sandbox = openProjectSandbox(project.root(), localFileSystem());
  const ProjectSurvey survey = surveyProject(sandbox, kGoOn);
  // The art folder holds only an image and gets no entry of its own.
  ASSERT_EQ(survey.topLevel.size(), 1u);
  EXPECT_EQ(survey.topLevel[0].files, 20);
  EXPECT_EQ(survey.topLevel[0].children.size(), 15);
  EXPECT_EQ(survey.topLevel[0].children.last(), "14.md");
  EXPECT_EQ(survey.sourceFiles, 0);

  ProjectFixture images;
  images.write("a.png", "png");
  // The contents are plain text, so the name decides that these are binary, with the extension's
  // letter case ignored.
  images.write("b/c.JPG", "jpg");
  ProjectSandbox imageSandbox = openProjectSandbox(images.root(), localFileSystem());
  const ProjectSurvey imageSurvey = surveyProject(imageSandbox, kGoOn);
  EXPECT_EQ(imageSurvey.filesRead, 0);
  EXPECT_EQ(imageSurvey.skipped, (std::map<QString, int>{{"binary", 2}, {"denied", 1}}));  // and .git
}

TEST(ProjectSurveyTest, LinesAndLanguagesAreCountedByTheirRules) {
  // A final line break opens no further line, and \r\n is one break. The reverse order \n\r is
  // two, so "a\n\rb" has an empty line in the middle and counts 3.
  const std::vector<std::pair<QString, int>> lines{
      {"", 0}, {"a", 1}, {"a\nb\nc\n", 3}, {"a\r\nb", 2}, {"a\rb\r", 2}, {"\n\n", 2}, {"a\n\rb", 3}};
  for (const auto& [text, count] : lines) EXPECT_EQ(countLines(text), count) << text.toStdString();
  EXPECT_EQ(languageOfExtension(fileExtension("Makefile")).name, "Other");
  EXPECT_FALSE(languageOfExtension(fileExtension("README.md")).source);
  EXPECT_EQ(languageOfExtension(fileExtension("README.md")).name, "Markdown");
  EXPECT_EQ(languageOfExtension(fileExtension("main.GO")).name, "Go");
  EXPECT_TRUE(languageOfExtension(fileExtension("main.GO")).source);
  // Adding or removing table entries changes these totals, which must then be updated here.
  EXPECT_EQ(languageTableExtensions(), 154);
  EXPECT_EQ(languageTableLanguages(), 82);
}

TEST(ProjectSurveyTest, TheManifestKeepsTheFirst15LanguagesAnd40Entries) {
  ProjectSurvey survey;
  // The last number falls from 20 to 1, so the list is already in descending order; finding L14 at
  // index 14 shows that the cut keeps the front.
  for (int i = 0; i < 20; ++i) survey.languages.push_back({QStringLiteral("L%1").arg(i), 1, 20 - i});
  for (int i = 0; i < 45; ++i) {
    survey.projectFiles << QStringLiteral("p%1/package.json").arg(i);
    survey.topLevel.push_back({QStringLiteral("f%1").arg(i), false, 0, {}});
  }
  const auto manifest = surveyManifestJson(survey);
  EXPECT_EQ(manifest["languages"].size(), 15u);
  EXPECT_EQ(manifest["languages"][14]["name"], "L14");
  EXPECT_EQ(manifest["manifest_files"].size(), 40u);
  EXPECT_EQ(manifest["top_level"].size(), 40u);
  // With nothing skipped, the key is still written, as an empty object.
  EXPECT_EQ(manifest["skipped"].dump(), "{}");
}

} // namespace
} // namespace corvane
