/*
 * Runs the codebase tools through the tool registry, as an agent would, against a real folder on
 * disk and compares whole JSON answers. The files are written once for the suite and then just
 * read, while each test gets its own project, file system wrapper, stop token and counters. open()
 * builds the context and resolves the tools, and call() does so by itself if a test has not;
 * whatever a test wants to change, such as the clock or the project, must be in place before that.
 * Two tests at the end need no files: the context without a folder and the translation of globs.
 */
#include "ai/providers/tools/tool_registry.h"
#include "analysis/engine/folder/empty_file_system.h"
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/tools/code_patterns.h"
#include "analysis/engine/tools/expansion_context.h"
#include "app/log/errors.h"
#include "counting_file_system.h"
#include "project_fixture.h"
#include "support/await_task.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace corvane {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::CountingFileSystem;
using testing::ProjectFixture;

// The disk, with one folder whose listing fails.
class ListRefusingFileSystem final : public ProjectFileSystem {
 public:
  // Wraps another file system and shares its ownership; everything but the listing of `refused` is
  // passed straight on.
  ListRefusingFileSystem(std::shared_ptr<const ProjectFileSystem> inner, QString refused)
      : inner_(std::move(inner)), refused_(std::move(refused)) {}
  QString resolve(const QString& path) const override { return inner_->resolve(path); }
  FsKind kind(const QString& path) const override { return inner_->kind(path); }
  std::int64_t size(const QString& path) const override { return inner_->size(path); }
  FileBytes readBytes(const QString& path, std::int64_t limit) const override { return inner_->readBytes(path, limit); }
  std::vector<DirectoryEntry> list(const QString& path) const override {
    // The refusal goes by the exact path text, not by permissions on disk, so `refused` must be
    // spelled as the tools pass it. Files inside that folder can still be read.
    if (path == refused_) throw FileSystemException(QStringLiteral("list refused"), EACCES);
    return inner_->list(path);
  }
  std::optional<std::int64_t> modifiedMs(const QString& path) const override { return inner_->modifiedMs(path); }

 private:
  std::shared_ptr<const ProjectFileSystem> inner_;
  QString refused_;
};

QByteArray repeated(char c, int n) { return QByteArray(n, c); }

// Three digits keep the name order equal to the number order, f002 before f010, which the expected
// listings rely on.
QString numbered(int i) { return QStringLiteral("f%1.txt").arg(i, 3, 10, QChar(u'0')); }

// The sample project of the set-up tests with the files the tools' limits are about.
void writeToolProject(ProjectFixture& f, const QString& outsideTarget) {
  // The sample project comes first and its files stay part of the tree, so searches over the whole
  // folder count them too.
  testing::writeSampleProject(f, outsideTarget);
  // Mixes the three kinds of line break. It makes five lines: the pair \r\n is one break, a lone
  // \r is one too, and the last break opens no sixth line.
  f.write("lines.txt", "one\ntwo\r\nthree\rfour\nfive\n");
  // One character more than a shown line may have.
  f.write("long_line.txt", repeated('a', 401) + "\n");
  // A search looks at the first 1,000 characters of a line. Here 994 + 6 puts the end of the word
  // exactly at 1,000, so it is found; in the next file it ends at 1,001 and is not.
  f.write("wide/fit.txt", repeated('b', 994) + "needle" + repeated('b', 200) + "\n");
  f.write("wide/cut.txt", repeated('b', 995) + "needle" + repeated('b', 200) + "\n");
  QByteArray exact;
  // 2,048 lines of 1,023 characters and a break make 2,097,152 bytes, the largest size that is
  // read; over.txt has one byte more.
  for (int i = 0; i < 2'048; ++i) exact += repeated('x', 1'023) + "\n";
  f.write("big/exact.txt", exact);
  f.write("big/over.txt", exact + "x");
  f.write("case/Foo.txt", "xFoo\nxfoo\nxFOO\n");
  // One file more than a page of 200 holds; the next folder fills its page exactly.
  for (int i = 1; i <= 201; ++i) f.write("many/" + numbered(i), "many\n");
  for (int i = 1; i <= 200; ++i) f.write("exact200/" + numbered(i), "exact\n");
  // One skipped file more than the 40 that a listing names.
  for (int i = 1; i <= 41; ++i) f.write(QStringLiteral("skips/p%1.png").arg(i, 2, 10, QChar(u'0')), "png");
  f.write("skips/keep.txt", "keep\n");
  // The folder whose listing fails; open.txt beside it shows that the rest is still listed.
  f.write("deep/locked/inner.txt", "locked\n");
  f.write("deep/open.txt", "open\n");
  // Two files with one hit each, the second on the very last line of the folder, for the limit on
  // results.
  f.write("last/a.txt", "hit\n");
  f.write("last/b.txt", "miss\nhit\n");
  // A line is shown with its number, so "1: abcdefg" is 3 + 7 = 10 bytes; the next file gives 11.
  // The tests of the allowances leave exactly 10.
  f.write("ten.txt", "abcdefg\n");
  f.write("eleven.txt", "abcdefgh\n");
  f.write("src/app.ts", "glob\n");
  f.write("src/deep/b.ts", "glob\n");
  f.write("web/c.tsx", "glob\n");
  f.write("x", "glob\n");
  f.write("y/x", "glob\n");
  // Long runs of one character that end in the wrong way for the nested patterns, so that a
  // backtracking matcher would try a huge number of splits.
  f.write("backtrack/a.txt", repeated('a', 999) + "!\n" + repeated('a', 999) + "!\n");
  f.write("backtrack/x.txt", repeated('x', 999) + "\n" + repeated('x', 999) + "\n");
}

class CodeToolsTest : public ::testing::Test {
 protected:
  // Writing the files once is possible because the tests do not change them. A test that wrote
  // here would shift the listings and file counts of the others; one that needs its own files
  // makes its own fixture.
  static void SetUpTestSuite() {
    // Created first, since the sample project needs the path of a target outside its root.
    outside = new ProjectFixture;
    outside->write("target.txt", "outside\n");
    fixture = new ProjectFixture;
    writeToolProject(*fixture, outside->path("target.txt"));
  }
  static void TearDownTestSuite() {
    delete fixture;
    delete outside;
  }

  // Runs anew for each test, so the charges, the counted reads and the stop token start fresh. The
  // counting layer is outermost and sees the requests of the tools before the refusing layer or
  // the disk does.
  CodeToolsTest() {
    disk = std::make_shared<CountingFileSystem>(
        std::make_shared<ListRefusingFileSystem>(localFileSystem(), fixture->path("deep/locked")));
    project = std::make_shared<AnalysisProject>(fixture->root(), disk, true, 49'152, 600s);
  }

  void open(std::shared_ptr<ExpansionResult> result = {}) {
    context = std::make_shared<ExpansionContext>(project, ExpansionTarget{"root", "system"},
                                                 result, QSet<QString>{}, std::nullopt);
    // The clock is handed over just here, so setting `clock` after open() has no effect.
    if (clock) context->setSearchClock(clock);
    // The run shares the fixture's stop token: cancelling `stop` reaches calls under way and later
    // ones. The run's usage and touched paths start empty.
    run = ToolRunContext::init(stop);
    resolved = test::awaitTask(resolveToolSets({context}, run, [](const ToolSet&) { return true; }));
  }

  // Goes through the registry and reads the tool's text back as JSON, so an answer that is not
  // valid JSON fails the test by an exception.
  json call(const QString& tool, json arguments = json::object()) {
    if (!context) open();
    const ToolResult result = test::awaitTask(resolved.registry.invoke(tool, std::move(arguments), run));
    // As the agent loop does: what a call showed may be cited later.
    if (const auto* success = std::get_if<ToolSuccess>(&result)) run.touched->add(success->touched);
    return json::parse(toolResultText(result).toStdString());
  }

  static ProjectFixture* outside;
  static ProjectFixture* fixture;
  std::shared_ptr<CountingFileSystem> disk;
  std::shared_ptr<AnalysisProject> project;
  std::shared_ptr<CancelToken> stop = CancelToken::create();
  CodeSearchClock clock;
  std::shared_ptr<ExpansionContext> context;
  ToolRunContext run;
  ResolvedTools resolved;
};
ProjectFixture* CodeToolsTest::outside = nullptr;
ProjectFixture* CodeToolsTest::fixture = nullptr;

json refusal(const char* message, const char* hint) { return {{"error", message}, {"hint", hint}}; }

// Both ends are included, and the paths start at the project root, not at the listed folder.
json entriesOf(const QString& folder, int from, int to) {
  json entries = json::array();
  for (int i = from; i <= to; ++i) entries.push_back((folder + u'/' + numbered(i)).toStdString());
  return entries;
}

// Padded to two digits for the same reason as the numbered files: the skipped names are compared
// in order.
json pngSkips(int count) {
  json skipped = json::array();
  for (int i = 1; i <= count; ++i)
    skipped.push_back({{"path", QStringLiteral("skips/p%1.png").arg(i, 2, 10, QChar(u'0')).toStdString()}, {"reason", "binary"}});
  return skipped;
}

TEST_F(CodeToolsTest, AnswersAndRefusalsOfEachToolAreExact) {
  // A long line is cut after 400 characters and gets an ellipsis, which is one character but three
  // bytes in UTF-8. With the "1: " in front the charge is 3 + 400 + 3 = 406.
  const QString longLine = QString(400, u'a') + QStringLiteral("…");
  const json hitB = {{"path", "last/b.txt"}, {"line", 2}, {"text", "hit"}};
  struct Case {
    const char* name;
    const char* tool;
    json arguments;
    // Compared as a whole, so a field too many fails as well. A null value means that any error
    // will do.
    json answer;
  };
  const std::vector<Case> cases = {
      {"from line 0", "code_read_file", {{"path", "lines.txt"}, {"start_line", 0}, {"line_count", 2}},
       {{"path", "lines.txt"}, {"start_line", 1}, {"end_line", 2}, {"total_lines", 5}, {"truncated", true},
        {"bytes_charged", 13}, {"text", "1: one\n2: two"}}},
      {"every line break", "code_read_file", {{"path", "./lines.txt"}, {"start_line", 1}},
       {{"path", "lines.txt"}, {"start_line", 1}, {"end_line", 5}, {"total_lines", 5}, {"truncated", false},
        {"bytes_charged", 38}, {"text", "1: one\n2: two\n3: three\n4: four\n5: five"}}},
      {"past the end", "code_read_file", {{"path", "lines.txt"}, {"start_line", 9}},
       {{"path", "lines.txt"}, {"start_line", 6}, {"end_line", 5}, {"total_lines", 5}, {"truncated", false},
        {"bytes_charged", 0}, {"text", ""}, {"note", "The file has 5 lines."}}},
      {"a line of 401", "code_read_file", {{"path", "long_line.txt"}},
       {{"path", "long_line.txt"}, {"start_line", 1}, {"end_line", 1}, {"total_lines", 1}, {"truncated", false},
        {"bytes_charged", 3 + 400 + 3}, {"text", ("1: " + longLine).toStdString()}}},
      {"exactly 2 MiB", "code_read_file", {{"path", "big/exact.txt"}, {"line_count", 1}},
       {{"path", "big/exact.txt"}, {"start_line", 1}, {"end_line", 1}, {"total_lines", 2048}, {"truncated", true},
        {"bytes_charged", 3 + 400 + 3}, {"text", ("1: " + QString(400, u'x') + QStringLiteral("…")).toStdString()}}},
      {"one byte more", "code_read_file", {{"path", "big/over.txt"}},
       refusal("\"big/over.txt\" is larger than 2048 KB and is not read.", "Use code_search to find what you need in the other files.")},
      {"a sparse giant", "code_read_file", {{"path", "huge.txt"}},
       refusal("\"huge.txt\" is larger than 2048 KB and is not read.", "Use code_search to find what you need in the other files.")},
      {"a secret", "code_read_file", {{"path", ".env"}},
       refusal("\".env\" holds secrets or credentials and is not read.", "It is not needed for the map; skip it.")},
      {"a link to a secret's folder", "code_read_file", {{"path", "home/.docker/config.json"}},
       refusal("\"home/.docker/config.json\" holds secrets or credentials and is not read.", "It is not needed for the map; skip it.")},
      {"binary by name", "code_read_file", {{"path", "logo.PNG"}},
       refusal("\"logo.PNG\" is a binary file, not source text.", "Only text files can be read.")},
      {"binary by content", "code_read_file", {{"path", "zero_at_8191.txt"}},
       refusal("\"zero_at_8191.txt\" is a binary file, not source text.", "Only text files can be read.")},
      {"a folder", "code_read_file", {{"path", "src"}},
       refusal("\"src\" is a folder, not a file.", "Use code_list_directory for a folder.")},
      {"outside", "code_read_file", {{"path", "link_outside"}},
       refusal("The path \"link_outside\" points outside the project folder.",
               "Use a path relative to the project folder, such as \"src/main.dart\", without \"..\".")},
      {"climbing out", "code_search", {{"regex", "x"}, {"path", "../.."}}, json()},
      {"case-sensitive", "code_search", {{"regex", "Foo"}, {"path", "case"}},
       {{"matches", {{{"path", "case/Foo.txt"}, {"line", 1}, {"text", "xFoo"}}}}, {"files_scanned", 1}, {"truncated", false}}},
      {"escaped capital ignores case", "code_search", {{"regex", "\\Sfoo"}, {"path", "case/Foo.txt"}},
       {{"matches",
         {{{"path", "case/Foo.txt"}, {"line", 1}, {"text", "xFoo"}},
          {{"path", "case/Foo.txt"}, {"line", 2}, {"text", "xfoo"}},
          {{"path", "case/Foo.txt"}, {"line", 3}, {"text", "xFOO"}}}},
        {"files_scanned", 1},
        {"truncated", false}}},
      {"first 1,000 characters", "code_search", {{"regex", "needle"}, {"path", "wide"}},
       {{"matches", {{{"path", "wide/fit.txt"}, {"line", 1}, {"text", (QString(200, u'b') + QStringLiteral("…")).toStdString()}}}},
        {"files_scanned", 2},
        {"truncated", false}}},
      {"one result", "code_search", {{"regex", "hit"}, {"path", "last"}, {"max_results", 1}},
       {{"matches", {{{"path", "last/a.txt"}, {"line", 1}, {"text", "hit"}}}},
        {"files_scanned", 1},
        {"truncated", true},
        {"truncated_by", "max_results"},
        {"hint", "This is not every match. Narrow the search with \"path\" or \"name_glob\"."}}},
      {"max on the very last line", "code_search", {{"regex", "hit"}, {"path", "last"}, {"max_results", 2}},
       {{"matches", {{{"path", "last/a.txt"}, {"line", 1}, {"text", "hit"}}, hitB}},
        {"files_scanned", 2},
        {"truncated", true},
        {"truncated_by", "max_results"},
        {"hint", "This is not every match. Narrow the search with \"path\" or \"name_glob\"."}}},
      {"a backreference", "code_search", {{"regex", "(a)\\1"}},
       refusal("That is not a valid regular expression.", "Escape special characters with a backslash, or search for a plain word.")},
      {"a lookahead", "code_search", {{"regex", "foo(?=bar)"}},
       refusal("That is not a valid regular expression.", "Escape special characters with a backslash, or search for a plain word.")},
      {"unbalanced", "code_search", {{"regex", "(foo"}},
       refusal("That is not a valid regular expression.", "Escape special characters with a backslash, or search for a plain word.")},
      {"blank pattern", "code_search", {{"regex", "   "}},
       refusal("The regex is empty or too long.", "Use a short pattern of up to 300 characters.")},
      {"301 characters", "code_search", {{"regex", std::string(301, 'a')}},
       refusal("The regex is empty or too long.", "Use a short pattern of up to 300 characters.")},
      {"glob with braces", "code_search", {{"regex", "glob"}, {"name_glob", "*.{ts,tsx}"}},
       {{"matches",
         {{{"path", "src/app.ts"}, {"line", 1}, {"text", "glob"}},
          {{"path", "src/deep/b.ts"}, {"line", 1}, {"text", "glob"}},
          {{"path", "web/c.tsx"}, {"line", 1}, {"text", "glob"}}}},
        {"files_scanned", 7},
        {"truncated", false}}},
      {"glob over paths", "code_search", {{"regex", "glob"}, {"name_glob", "src/**/*.ts"}},
       {{"matches", {{{"path", "src/app.ts"}, {"line", 1}, {"text", "glob"}}, {{"path", "src/deep/b.ts"}, {"line", 1}, {"text", "glob"}}}},
        {"files_scanned", 4},
        {"truncated", false}}},
      {"glob at any depth", "code_search", {{"regex", "glob"}, {"name_glob", "**/x"}},
       {{"matches", {{{"path", "x"}, {"line", 1}, {"text", "glob"}}, {{"path", "y/x"}, {"line", 1}, {"text", "glob"}}}},
        {"files_scanned", 2},
        {"truncated", false}}},
      {"201 entries", "code_list_directory", {{"path", "many"}},
       {{"path", "many"}, {"entries", entriesOf("many", 1, 200)}, {"skipped", json::array()}, {"next_page", 2}}},
      {"the second page", "code_list_directory", {{"path", "many/"}, {"page", 2}},
       {{"path", "many"}, {"entries", entriesOf("many", 201, 201)}, {"skipped", json::array()}}},
      {"exactly 200", "code_list_directory", {{"path", "exact200"}},
       {{"path", "exact200"}, {"entries", entriesOf("exact200", 1, 200)}, {"skipped", json::array()}}},
      {"41 skipped", "code_list_directory", {{"path", "skips"}},
       {{"path", "skips"}, {"entries", {"skips/keep.txt"}}, {"skipped", pngSkips(40)}, {"skipped_more", 1}}},
      {"unreadable below", "code_list_directory", {{"path", "deep"}, {"depth", 2}},
       {{"path", "deep"}, {"entries", {"deep/locked/", "deep/open.txt"}}, {"skipped", {{{"path", "deep/locked"}, {"reason", "unreadable"}}}}}},
      {"unreadable itself", "code_list_directory", {{"path", "deep/locked"}},
       {{"error", "The folder \"deep/locked\" cannot be read."}}},
      {"links and tooling", "code_list_directory", {{"path", "home"}, {"depth", 3}},
       {{"path", "home"}, {"entries", {"home/.docker/"}},
        {"skipped", {{{"path", "home/.docker/config.json"}, {"reason", "secret"}}}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one context and one run, so their charges add up. A new case with a large
    // answer can use up the budget and turn the cases after it into refusals.
    const json answer = call(QString::fromUtf8(c.tool), c.arguments);
    if (c.answer.is_null())
      EXPECT_TRUE(answer.contains("error")) << answer.dump();
    else
      EXPECT_EQ(answer, c.answer) << answer.dump();
  }
  // No read asked the disk for more than a file may hold and one byte.
  EXPECT_EQ(disk->largestRead(), 2'097'152 + 1);
}

TEST_F(CodeToolsTest, EveryAnswerIsChargedToTheRequestAndTheRunAndShowsItsPaths) {
  open();
  // The sandbox is compared with its value after open(), so anything charged before the first call
  // does not count.
  const std::int64_t before = project->sandbox()->bytesCharged();
  const json manifest = call("code_manifest");
  EXPECT_EQ(manifest, json(surveyManifestJson(*project->survey())));
  // The charge is the size of the compact JSON in bytes, not the number of files or of characters.
  const std::int64_t manifestBytes = QByteArray::fromStdString(manifest.dump()).size();
  EXPECT_EQ(project->sandbox()->bytesCharged() - before, manifestBytes);
  EXPECT_TRUE(run.touched->texts().contains("package.json"));
  EXPECT_TRUE(run.touched->texts().contains("packages/web/package.json"));
  // Folders are remembered without the slash that a listing puts after them, so a path compares
  // equal however a tool showed it.
  EXPECT_TRUE(run.touched->texts().contains("src"));
  EXPECT_FALSE(run.touched->texts().contains("src/"));

  const json read = call("code_read_file", {{"path", "lines.txt"}, {"line_count", 1}});
  // "1: one" is six bytes.
  EXPECT_EQ(read["bytes_charged"], 6);
  EXPECT_EQ(project->sandbox()->bytesCharged() - before, manifestBytes + 6);
  // The same amounts go to two counters: the sandbox counts for the whole project and `run` for
  // this request alone, which started at zero.
  EXPECT_EQ(run.usage("codebase"), manifestBytes + 6);
  call("code_search", {{"regex", "hit"}, {"path", "last"}});
  // The path is known because the answer showed a hit in it.
  EXPECT_TRUE(run.touched->texts().contains("last/b.txt"));
  call("code_list_directory", {{"path", "exact200"}});
  // The last entry of a full page, to show that the whole page is remembered and not just its
  // beginning.
  EXPECT_TRUE(run.touched->texts().contains("exact200/f200.txt"));
}

TEST_F(CodeToolsTest, AnAnswerPastEitherAllowanceIsRefusedAndChargesNothing) {
  open();
  ProjectSandbox& sandbox = *project->sandbox();
  // Leaves exactly 10 bytes of the project's allowance, whatever was charged before.
  sandbox.charge(sandbox.readAllowance() - sandbox.bytesCharged() - 10);
  // The answer would take 11 bytes. It is refused whole, not shortened, and the checks below show
  // that neither counter moved.
  EXPECT_EQ(call("code_read_file", {{"path", "eleven.txt"}}),
            refusal("This run has read all the project text it may.", "Answer with what you have already read."));
  EXPECT_EQ(sandbox.readAllowance() - sandbox.bytesCharged(), 10);
  EXPECT_EQ(run.usage("codebase"), 0);
  // An answer that fits exactly is given, so the limit itself still counts as allowed.
  EXPECT_EQ(call("code_read_file", {{"path", "ten.txt"}})["bytes_charged"], 10);
  EXPECT_EQ(sandbox.readAllowance(), sandbox.bytesCharged());
  // With nothing left even a listing is refused: the allowance covers the other tools' answers
  // too, not just file text.
  EXPECT_EQ(call("code_list_directory"),
            refusal("This run has read all the project text it may.", "Answer with what you have already read."));
}

TEST_F(CodeToolsTest, AnAnswerOneBytePastTheRequestBudgetKeepsBothCounters) {
  open();
  // Sets the request's usage directly, so 10 bytes are left there while the project's allowance
  // has plenty. The refusal below therefore comes from the request's budget and has its own
  // wording.
  run.usageByBudget->insert("codebase", project->readBudgetBytes() - 10);
  const std::int64_t charged = project->sandbox()->bytesCharged();
  EXPECT_EQ(call("code_read_file", {{"path", "eleven.txt"}}),
            refusal("This run has used up what it may read from this source.", "Answer with what you have."));
  EXPECT_EQ(run.usage("codebase"), project->readBudgetBytes() - 10);
  // The answer passes one limit and fails the other, so an amount booked on the project before the
  // second check would show here.
  EXPECT_EQ(project->sandbox()->bytesCharged(), charged);
}

TEST_F(CodeToolsTest, ASearchPastItsTimeIsCutByTime) {
  const auto start = std::chrono::steady_clock::now();
  // Shared, because the clock keeps a copy of the pointer while the test sets the value after
  // open(); atomic, because the search may ask the clock from another thread.
  auto readsBefore = std::make_shared<std::atomic<int>>(0);
  // Time stands still until three reads have happened since the baseline, then jumps five seconds
  // ahead. No real waiting is involved. The baseline is taken after open(), so reads made while
  // opening do not use up the three.
  clock = [disk = disk, start, readsBefore] { return start + (disk->reads() - *readsBefore >= 3 ? 5s : 0s); };
  open();
  *readsBefore = disk->reads();
  const json answer = call("code_search", {{"regex", "many"}, {"path", "many"}});
  EXPECT_EQ(answer["truncated_by"], "time");
  // The third read moves the clock past the limit, so at most two of the 201 files are finished.
  EXPECT_LT(answer["files_scanned"].get<int>(), 3);
}

TEST_F(CodeToolsTest, TheTimeIsCheckedOnEveryLineOfAFile) {
  // Every line matches: the line after the clock passes the limit is not searched.
  ProjectFixture hits;
  hits.write("hits.txt", QByteArray("hit\n").repeated(100));
  // Replaces the fixture's project before open(), so that the one small file is the whole tree.
  project = std::make_shared<AnalysisProject>(hits.root(), localFileSystem(), true, 49'152, 600s);
  const auto start = std::chrono::steady_clock::now();
  auto reads = std::make_shared<std::atomic<int>>(0);
  // Here each look at the clock counts: the first four give the start time and the fifth is five
  // seconds later.
  clock = [start, reads] { return start + (++*reads > 4 ? 5s : 0s); };
  open();
  *reads = 0;
  const json answer = call("code_search", {{"regex", "hit"}, {"path", "hits.txt"}});
  EXPECT_EQ(answer["truncated_by"], "time");
  // A file that was cut off halfway is not counted as scanned, although the hits found in it are
  // kept.
  EXPECT_EQ(answer["files_scanned"], 0);
  // Of the four looks within the time one goes to something other than a line, which leaves at
  // most three hits. A check made just once per file would return many more of the 100.
  EXPECT_GE(answer["matches"].size(), 1u);
  EXPECT_LE(answer["matches"].size(), 3u);
}

TEST_F(CodeToolsTest, BacktrackingPatternsFinishWithinTheSearch) {
  // Nested or overlapping repeats: a backtracking matcher needs exponential time for them on lines
  // of 999 equal characters.
  for (const char* pattern : {"(a+)+$", "(x+x+)+y", "(a|aa)+!"}) {
    SCOPED_TRACE(pattern);
    const json answer = call("code_search", {{"regex", pattern}, {"path", "backtrack"}});
    ASSERT_TRUE(answer.contains("matches")) << answer.dump();
    // A slow machine may run into the time limit, which is accepted; a cut for another reason is
    // not.
    EXPECT_TRUE(!answer["truncated"].get<bool>() || answer["truncated_by"] == "time");
  }
  // Each of the two lines of a.txt ends in "!", so both match, and x.txt adds nothing.
  EXPECT_EQ(call("code_search", {{"regex", "(a|aa)+!"}, {"path", "backtrack"}})["matches"].size(), 2u);
}

TEST_F(CodeToolsTest, AReadHeldByTheDiskLeavesTheEventLoopRunningAndAStopDropsIt) {
  // Opened before the reads are held: a read made while opening would otherwise wait with no timer
  // set up to release it.
  open();
  const std::int64_t charged = project->sandbox()->bytesCharged();
  disk->holdReads();
  bool ticked = false;
  // Both timers fire while call() below runs the event loop. The first waits until the tool's read
  // is really stuck; the second can then run only if the read is not blocking this thread.
  QTimer::singleShot(0, [&] {
    disk->waitForHeldRead();
    QTimer::singleShot(0, [&] {
      ticked = true;
      // Cancelled before the read is let go, so the data arrives after the stop. The other way
      // round the answer might be finished first.
      stop->cancel("stopped");
      disk->releaseReads();
    });
  });
  const json answer = call("code_read_file", {{"path", "lines.txt"}});
  EXPECT_TRUE(ticked);
  EXPECT_EQ(answer, json({{"error", "The run was stopped."}}));
  // The read did complete, but its answer was dropped and so it costs nothing.
  EXPECT_EQ(project->sandbox()->bytesCharged(), charged);
  // The token stays cancelled, so later calls are refused as well.
  EXPECT_EQ(call("code_search", {{"regex", "x"}}), json({{"error", "The run was stopped."}}));
}

TEST(DefaultCodebaseContext, OffersTheToolsOverAFolderThatHoldsNothing) {
  const std::shared_ptr<ExpansionContext> context = defaultExpansionContext();
  EXPECT_EQ(context->name(), "codebase");
  EXPECT_FALSE(context->project()->hasFolder());
  EXPECT_EQ(context->target().key, "root");
  const ToolRunContext run = ToolRunContext::init(CancelToken::create());
  ResolvedTools resolved = test::awaitTask(resolveToolSets({context}, run, [](const ToolSet&) { return true; }));
  // The order is that of the tool set, which is not alphabetical.
  EXPECT_EQ(resolved.registry.toolNames(), QStringList({"code_manifest", "code_list_directory", "code_read_file", "code_search"}));
  const auto answer = [&](const char* tool, json arguments) {
    return json::parse(toolResultText(test::awaitTask(resolved.registry.invoke(tool, std::move(arguments), run))).toStdString());
  };
  EXPECT_EQ(answer("code_list_directory", json::object())["entries"], json::array());
  EXPECT_EQ(answer("code_search", {{"regex", "root"}})["files_scanned"], 0);
  // A path without a leading slash is taken relative to the project, so it is reported as missing
  // there and never reaches the system's own file.
  EXPECT_EQ(answer("code_read_file", {{"path", "etc/passwd"}})["error"], "There is no \"etc/passwd\" in the project folder.");
  EXPECT_EQ(answer("code_manifest", json::object())["files"], 0);
}

TEST(GlobToRegExp, WritesEachGlobCharacter) {
  const std::vector<std::pair<QString, QString>> cases = {
      {"*.{ts,tsx}", "^[^/]*\\.(?:ts|tsx)$"}, {"src/**/*.ts", "^src/(?:.*/)?[^/]*\\.ts$"}, {"**/x", "^(?:.*/)?x$"},
      {"a**", "^a.*$"},                       {"?}", "^[^/]\\}$"},                        {"a,b", "^a,b$"},
      {"{a,b", "^(?:a|b)$"},                  {"a+(b)", "^a\\+\\(b\\)$"},
  };
  for (const auto& [glob, pattern] : cases) EXPECT_EQ(globToRegExp(glob), pattern) << glob.toStdString();
  // The pattern text carries no case rule; ignoring case is added when the glob is compiled.
  EXPECT_TRUE(RE2::FullMatch("Main.TS", *compileGlob("*.ts")));
}

} // namespace
} // namespace corvane
