/*
 * Checks the sentences that sum up a folder scan: the headline, the totals, the note on a count
 * that was cut short and the lines on skipped entries. Small surveys are filled by hand, so no
 * folder is read. The expected texts fix the number grouping, the singular and plural forms, the
 * order of the lines and how long lists are shortened.
 */
#include "analysis/runs/setup/folder_scan_texts.h"

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Byte order puts the names with a dot first, then the underscore, then the letters. The skip line
// prints the whole list, so a change to the ignored names has to be repeated here in its sorted
// place.
const char* const kIgnoredSorted =
    ".aws, .azure, .cache, .dart_tool, .git, .gnupg, .gradle, .hg, .idea, .kube, .mypy_cache, .next, .nuxt, "
    ".password-store, .pytest_cache, .secrets, .ssh, .svn, .terraform, .vagrant, .venv, .vscode, __pycache__, build, "
    "coverage, deriveddata, dist, node_modules, out, pods, target, venv";

// Numbers from 1, so names(3, "d") gives d1, d2, d3; a count of zero gives an empty list.
QStringList names(int count, const QString& stem) {
  QStringList built;
  for (int i = 1; i <= count; ++i) built << stem + QString::number(i);
  return built;
}

TEST(FolderScanTextsTest, CountsAndSamples) {
  EXPECT_EQ(countNoun(1, "line"), "1 line");
  EXPECT_EQ(countNoun(1'234'567, "line"), "1,234,567 lines");
  EXPECT_EQ(countNoun(0, "file"), "0 files");
  // The third argument replaces the plural made with an s; the singular still comes from the
  // second.
  EXPECT_EQ(countNoun(1, "entry", "entries"), "1 entry");
  EXPECT_EQ(countNoun(3, "entry", "entries"), "3 entries");
  // Without samples there is nothing to introduce, so the text is empty even though the total is
  // 4.
  EXPECT_EQ(sampleList({}, 4), "");
  EXPECT_EQ(sampleList({"a", "b"}, 2), ": a, b");
  // The second argument is the full total, not the number left over: 14 in all less the 12 named
  // leaves "2 more".
  EXPECT_EQ(sampleList(names(12, "d"), 14), ": d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12 and 2 more");
  EXPECT_EQ(sampleList({"a"}, 1'001), ": a and 1,000 more");
}

TEST(FolderScanTextsTest, HeadlineTotalsAndTruncation) {
  auto survey = [](int filesRead, int sourceFiles, std::vector<LanguageCount> languages, bool truncated = false) {
    ProjectSurvey built;
    built.filesRead = filesRead;
    built.sourceFiles = sourceFiles;
    built.languages = std::move(languages);
    built.truncated = truncated;
    return built;
  };
  // Markdown and JSON are here to be left out: they do not count as code in the headline, however
  // many files they have.
  const LanguageCount ts{"TypeScript", 900, 60'000}, md{"Markdown", 40, 3'000}, go{"Go", 200, 20'000}, rust{"Rust", 90, 9'000},
      json{"JSON", 30, 2'000}, py{"Python", 10, 800};
  // The headline names at most three code languages. Six languages, of which four are code, give
  // TypeScript, Go and Rust plus "1 more" for Python. A truncated survey turns the count into "At
  // least".
  const struct {
    ProjectSurvey survey;
    const char* headline;
  } cases[] = {
      {survey(3, 0, {md}), "No source code found: 3 readable files, none of them code"},
      {survey(1, 0, {md}), "No source code found: 1 readable file, none of them code"},
      {survey(1'240, 1'200, {ts, md, go, json, rust}), "1,200 source files · TypeScript, Go, Rust"},
      {survey(1'250, 1'210, {ts, md, go, json, rust, py}), "1,210 source files · TypeScript, Go, Rust and 1 more"},
      {survey(20'000, 1, {ts}, true), "At least 1 source file · TypeScript"},
  };
  for (const auto& c : cases) EXPECT_EQ(scanHeadline(c.survey), c.headline);

  ProjectSurvey totals;
  totals.filesRead = 1;
  totals.lines = 1;
  EXPECT_EQ(scanTotals(totals), "1 readable file in all, 1 line.");
  totals.filesRead = 1'300;
  totals.lines = 1'234'567;
  EXPECT_EQ(scanTotals(totals), "1,300 readable files in all, 1,234,567 lines.");
  EXPECT_EQ(scanTruncationNote(sandboxLimits()),
            "The folder is too large to count in full: counting stops after 20,000 files or 60 seconds, so these numbers are a lower bound.");
}

TEST(FolderScanTextsTest, SkipLinesInTheirOrderWithSingularsAndTheRestSummed) {
  FolderScanData one;
  one.limits = sandboxLimits();
  // Given on purpose in another order than the expected lines, which shows that the order comes
  // from the text function and not from the survey.
  one.survey.skipped = {{"unreadable", 1}, {"broken_link", 1}, {"outside_root", 1}, {"binary", 1},
                        {"too_large", 1},  {"secret", 1},      {"denied", 1},       {"loop", 1}};
  // The samples go by position: first the folders skipped by name, then the files that hold
  // secrets.
  one.samples = {{"node_modules"}, {".env"}};
  EXPECT_EQ(scanSkipLines(one),
            QStringList({QStringLiteral("1 folder skipped by name, even if it holds source: node_modules. Folders with these names are never read: ") +
                             kIgnoredSorted + ".",
                         "1 file that holds keys or passwords, never read: .env.",
                         "1 file over 128 KB, left out of the count and of search; the model can still read parts of one up to 2 MB.",
                         "1 file that is not text (images, archives, compiled output).",
                         "1 link pointing outside the folder, not followed.",
                         "1 link leading nowhere.",
                         "1 entry the app is not allowed to read.",
                         "1 other entry."}));
  // The total adds up all reasons, here eight with one entry each.
  EXPECT_EQ(skippedExpanderLabel(one.survey), "8 skipped — why");

  FolderScanData many;
  many.limits = sandboxLimits();
  // The kinds without a line of their own are summed: 2 of loop and 1 of special become "3 other
  // entries". Reasons that are missing from the survey produce no line.
  many.survey.skipped = {{"denied", 14}, {"secret", 2}, {"binary", 1'500}, {"loop", 2}, {"special", 1}};
  // Twelve samples for fourteen folders, so the line has to end its list with "and 2 more".
  many.samples = {names(12, "d"), {".env", "id_rsa"}};
  EXPECT_EQ(scanSkipLines(many),
            QStringList({QStringLiteral("14 folders skipped by name, even if they hold source: d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12 "
                                        "and 2 more. Folders with these names are never read: ") +
                             kIgnoredSorted + ".",
                         "2 files that hold keys or passwords, never read: .env, id_rsa.",
                         "1,500 files that are not text (images, archives, compiled output).",
                         "3 other entries."}));
  // 14 + 2 + 1,500 + 2 + 1 = 1,519, which includes the entries that are only summed up as other.
  EXPECT_EQ(skippedExpanderLabel(many.survey), "1,519 skipped — why");

  // A survey that skipped nothing gives no lines at all, not even the list of ignored names.
  FolderScanData none;
  EXPECT_TRUE(scanSkipLines(none).isEmpty());
}

} // namespace
} // namespace corvane::test
