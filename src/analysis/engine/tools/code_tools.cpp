/*
 * Builds the four tools through which a model explores a project folder: a manifest, a folder
 * listing, a file read and a text search. Each handler starts a coroutine that checks for a stop,
 * hands any file work to a worker and resumes on the calling thread. The work fills an answer with
 * payload, touched paths and byte charge, and the sandbox is charged afterwards, when no stop came
 * in between. A stop reaches the survey, the listing and the search as a shared atomic flag. The
 * manifest tool alone keeps state between calls: the survey it made.
 */
#include "analysis/engine/tools/code_tools.h"

#include "ai/providers/tools/source_tools.h"
#include "ai/providers/tools/tool_context.h"
#include "analysis/engine/folder/project_path.h"
#include "analysis/engine/folder/project_walk.h"
#include "analysis/engine/folder/secret_rules.h"
#include "analysis/engine/tools/code_patterns.h"
#include "analysis/engine/tools/project_read_charge.h"
#include "analysis/engine/tools/text_lines.h"
#include "app/log/errors.h"
#include "storage/store/run_on_worker.h"

#include <QObject>

#include <algorithm>
#include <atomic>
#include <optional>

#include <time.h>

namespace corvane {
namespace {

using nlohmann::json;

constexpr int kSkippedShown = 40;
// The search tests a pattern against this much of a line, so a match that begins further along is
// not found.
constexpr int kSearchLineChars = 1'000;
constexpr int kMaxPatternChars = 300;
constexpr int kMaxListPages = 100;

std::string utf8(const QString& text) { return text.toStdString(); }

ToolError stoppedError() { return ToolError{QStringLiteral("The run was stopped."), std::nullopt}; }

// The run's stop token as a flag a worker can read; the token itself lives on the UI thread.
class WorkerStop {
 public:
  // Must run on the token's thread: the state is read first and the signal connected after, and
  // there no cancel can fall between the two. Without a token the flag stays false. The lambda
  // holds its own share of the flag and not this object.
  explicit WorkerStop(const std::shared_ptr<CancelToken>& token) : flag_(std::make_shared<std::atomic<bool>>(false)) {
    if (!token) return;
    *flag_ = token->isCancelled();
    connection_ = QObject::connect(token.get(), &CancelToken::cancelled, token.get(), [flag = flag_] { *flag = true; });
  }
  // Ends the connection with the tool call, as the token serves the whole run and would otherwise
  // gather one lambda per call.
  ~WorkerStop() { QObject::disconnect(connection_); }
  WorkerStop(const WorkerStop&) = delete;
  WorkerStop& operator=(const WorkerStop&) = delete;

  std::shared_ptr<std::atomic<bool>> flag() const { return flag_; }
  bool stopped() const { return *flag_; }

 private:
  std::shared_ptr<std::atomic<bool>> flag_;
  QMetaObject::Connection connection_;
};

// Reads the token itself, so it belongs on the token's thread; a worker reads the flag instead. A
// context without a token counts as not stopped.
bool isStopped(const ToolRunContext& context) { return context.cancelToken && context.cancelToken->isCancelled(); }

struct WorkerAnswer {
  json payload;
  QStringList touched;
  std::int64_t chargeBytes = 0;
};

// Back on the calling thread: a stop during the work drops the answer uncharged.
ToolResult chargedAnswer(ProjectSandbox& sandbox, const ToolRunContext& context, WorkerAnswer answer) {
  if (isStopped(context)) return stoppedError();
  chargeProjectRead(sandbox, context, answer.chargeBytes);
  return ToolSuccess{std::move(answer.payload), std::move(answer.touched)};
}

// A missing or non-numeric argument gives none, so the caller's default applies. The value is read
// as a double, so 2.7 gives 2, and clamped before the cast, because converting a double that does
// not fit an int is undefined: 1e12 gives 1000000000.
std::optional<int> intArgument(const json& arguments, const char* name) {
  const auto found = arguments.find(name);
  if (found == arguments.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  return static_cast<int>(std::clamp(value, -1e9, 1e9));
}

QString textArgument(const json& arguments, const char* name) {
  const auto found = arguments.find(name);
  if (found == arguments.end() || !found->is_string()) return {};
  return QString::fromStdString(found->get<std::string>());
}

json skippedJson(const std::vector<SkippedEntry>& skipped) {
  json list = json::array();
  for (size_t i = 0; i < skipped.size() && i < kSkippedShown; ++i)
    list.push_back({{"path", utf8(skipped[i].path)}, {"reason", utf8(skipped[i].reason)}});
  return list;
}

// ---- code_manifest

struct ManifestState {
  std::optional<ProjectSurvey> survey;
};

WorkerAnswer manifestAnswer(const ProjectSurvey& survey) {
  WorkerAnswer answer;
  answer.payload = json(surveyManifestJson(survey));
  // Measured on the finished payload, so a field added to it must come before this line.
  answer.chargeBytes = answerBytes(answer.payload);
  answer.touched = survey.projectFiles;
  for (const TopLevelEntry& entry : survey.topLevel) {
    // Touched paths carry no slash at the end, so an entry named "src/" is recorded as "src".
    QString path = entry.name;
    while (path.endsWith(u'/')) path.chop(1);
    answer.touched << path;
  }
  return answer;
}

QCoro::Task<ToolResult> manifestBody(CodeToolSource source, std::shared_ptr<ManifestState> state, ToolRunContext context) {
  if (isStopped(context)) co_return stoppedError();
  // A survey handed in with the source goes first, then the one kept from an earlier call; the
  // folder is walked when there is neither.
  const ProjectSurvey* survey = source.survey ? source.survey : (state->survey ? &*state->survey : nullptr);
  if (!survey) {
    WorkerStop stop(context.cancelToken);
    // The survey walks a copy: the allowance it may raise is applied here, on the charging thread.
    QCoro::Task<ProjectSurvey> surveying = runOnWorker([copy = *source.sandbox, flag = stop.flag(), owner = source.owner]() mutable {
      return surveyProject(copy, *flag);
    });
    ProjectSurvey fresh = co_await surveying;
    // Checked before the survey is kept: a stopped walk may be incomplete and must not serve later
    // calls.
    if (stop.stopped()) co_return stoppedError();
    source.sandbox->raiseReadAllowance(fresh.sourceFiles);
    state->survey = std::move(fresh);
    survey = &*state->survey;
  }
  co_return chargedAnswer(*source.sandbox, context, manifestAnswer(*survey));
}

// ---- code_list_directory

// Counts every entry up to one past the page asked for and keeps only the page's own.
struct ListWalk {
  const ProjectSandbox& sandbox;
  const std::atomic<bool>& stop;
  // With 200 entries a page, page 2 has from 200 and need 400, and keeps the entries with index
  // 200 to 399.
  size_t from;  // the index of the page's first entry
  size_t need;  // entries up to the end of the page
  size_t counted = 0;
  std::vector<ListedEntry> page;
  std::vector<SkippedEntry> skipped;

  // Goes depth first: a folder is counted, then its contents, then its next sibling. The order
  // must stay the same from call to call, since each page walks again from the start and picks its
  // entries by index.
  void walk(const QString& path, int levels, bool firstLevel) {
    if (stop) return;
    FolderListing listing;
    try {
      listing = sandbox.list(path);
    } catch (const SandboxViolation&) {
      // Failing on the folder that was asked for is the tool's error; deeper down it becomes one
      // skipped entry, and the rest of the listing goes on.
      if (firstLevel) throw;
      skipped.push_back({path, QStringLiteral("unreadable")});
      return;
    }
    // Not tied to the page: the list holds what was skipped in each folder visited, including
    // folders whose entries belong to earlier pages.
    skipped.insert(skipped.end(), listing.skipped.begin(), listing.skipped.end());
    for (ListedEntry& entry : listing.entries) {
      // One entry beyond the page is enough to prove a next page: with need 200 the walk counts no
      // further once counted is 201.
      if (counted > need) return;
      // Links are listed but not entered, so a link to a parent folder cannot send the walk in
      // circles.
      const bool descend = entry.isFolder && !entry.isLink && levels > 1;
      // Copied first, because the entry may be moved into the page before its path is needed to
      // descend.
      const QString entryPath = entry.path;
      if (counted >= from && counted < need) page.push_back(std::move(entry));
      ++counted;
      if (descend) walk(entryPath, levels - 1, false);
    }
  }
};

QString entryText(const ListedEntry& entry) {
  QString text = entry.path;
  if (entry.isFolder) text += u'/';
  if (entry.isLink) text += QStringLiteral(" (link)");
  return text;
}

WorkerAnswer listAnswer(const ProjectSandbox& sandbox, const std::atomic<bool>& stop, const QString& path, int depth,
                        int page) {
  const SandboxLimits& limits = sandbox.limits();
  const size_t pageSize = static_cast<size_t>(limits.listingPageEntries);
  const QString listed = normaliseProjectPath(path);
  ListWalk walk{sandbox, stop, static_cast<size_t>(page - 1) * pageSize, static_cast<size_t>(page) * pageSize};
  walk.walk(listed, depth, true);
  WorkerAnswer answer;
  // A half-done listing is dropped: the empty answer goes back to chargedAnswer, which finds the
  // token cancelled and replaces it with the stop error.
  if (stop) return answer;
  json entries = json::array();
  for (const ListedEntry& entry : walk.page) {
    entries.push_back(utf8(entryText(entry)));
    answer.touched << entry.path;
  }
  answer.payload = {{"path", utf8(listed)}, {"entries", std::move(entries)}, {"skipped", skippedJson(walk.skipped)}};
  if (walk.skipped.size() > kSkippedShown) answer.payload["skipped_more"] = walk.skipped.size() - kSkippedShown;
  if (walk.counted > walk.need) answer.payload["next_page"] = page + 1;
  answer.chargeBytes = answerBytes(answer.payload);
  return answer;
}

QCoro::Task<ToolResult> listBody(CodeToolSource source, json arguments, ToolRunContext context) {
  if (isStopped(context)) co_return stoppedError();
  const QString path = textArgument(arguments, "path");
  // The schema's bounds are not relied on: a depth of 0 becomes 1, and a page of 0 the first page.
  // std::clamp needs listMaxDepth to be at least 1.
  const int depth = std::clamp(intArgument(arguments, "depth").value_or(1), 1, source.sandbox->limits().listMaxDepth);
  const int page = std::clamp(intArgument(arguments, "page").value_or(1), 1, kMaxListPages);
  WorkerStop stop(context.cancelToken);
  // The worker uses the sandbox through a const reference; the charge, which changes it, waits
  // until the work is over and is made on the calling thread.
  QCoro::Task<WorkerAnswer> listing = runOnWorker([sandbox = source.sandbox, owner = source.owner, flag = stop.flag(), path, depth, page] {
    return listAnswer(*sandbox, *flag, path, depth, page);
  });
  WorkerAnswer answer = co_await listing;
  co_return chargedAnswer(*source.sandbox, context, std::move(answer));
}

// ---- code_read_file

SandboxViolation readRefusal(const QString& reason, const QString& path) {
  const QString quoted = u'"' + path + u'"';
  // The reason is matched by its exact text; one without a branch here gets the general "cannot be
  // read" refusal at the end.
  if (reason == u"secret")
    return SandboxViolation(SandboxRefusal::secret, quoted + QStringLiteral(" holds secrets or credentials and is not read."),
                            QStringLiteral("It is not needed for the map; skip it."));
  if (reason == u"binary")
    return SandboxViolation(SandboxRefusal::binary, quoted + QStringLiteral(" is a binary file, not source text."),
                            QStringLiteral("Only text files can be read."));
  if (reason == u"too_large")
    return SandboxViolation(SandboxRefusal::tooLarge, quoted + QStringLiteral(" is larger than 2048 KB and is not read."),
                            QStringLiteral("Use code_search to find what you need in the other files."));
  return SandboxViolation(SandboxRefusal::missing, QStringLiteral("The file ") + quoted + QStringLiteral(" cannot be read."),
                          QStringLiteral("Leave it out and go on with the other files."));
}

QString readFileText(const ProjectSandbox& sandbox, const ResolvedPath& file) {
  // Works on the path the caller has already resolved. Bytes that are not valid UTF-8 become
  // replacement characters instead of failing the read.
  ByteRead read = sandbox.readResolved(file, sandbox.limits().readMaxFileBytes);
  if (read.reason) throw readRefusal(*read.reason, file.relative);
  return QString::fromUtf8(read.bytes);
}

// A text file the search may read, as UTF-8; none for anything it skips.
std::optional<QByteArray> searchableBytes(const ProjectSandbox& sandbox, const QString& path) {
  ByteRead read = sandbox.readBytes(path, sandbox.limits().surveyMaxFileBytes);
  if (read.reason) return std::nullopt;
  return std::move(read.bytes);
}

WorkerAnswer readAnswer(const ProjectSandbox& sandbox, const QString& path, int first, int count) {
  const ResolvedPath file = sandbox.resolve(path);
  if (file.kind != FsKind::file)
    throw SandboxViolation(SandboxRefusal::wrongKind, u'"' + file.relative + QStringLiteral("\" is a folder, not a file."),
                           QStringLiteral("Use code_list_directory for a folder."));
  const QString content = readFileText(sandbox, file);
  const std::vector<QStringView> lines = splitTextLines(content);
  const SandboxLimits& limits = sandbox.limits();
  const qsizetype total = static_cast<qsizetype>(lines.size());
  count = std::clamp(count, 1, limits.readMaxLines);
  const qsizetype start = first < 2 ? 0 : std::min<qsizetype>(first - 1, total);
  const qsizetype end = std::min<qsizetype>(start + count, total);
  QString text;
  for (qsizetype i = start; i < end; ++i) {
    if (i > start) text += u'\n';
    text += QString::number(i + 1) + QStringLiteral(": ") + cutWithEllipsis(lines[static_cast<size_t>(i)], limits.readMaxLineChars);
  }
  WorkerAnswer answer;
  // The charge covers the shown text with its line numbers, not the JSON around it, unlike the
  // other tools, which charge the whole payload.
  answer.chargeBytes = text.toUtf8().size();
  // "truncated" tells of lines left after the end of the range; a line shortened by
  // cutWithEllipsis does not set it.
  answer.payload = {{"path", utf8(file.relative)}, {"start_line", start + 1},       {"end_line", end},
                    {"total_lines", total},        {"truncated", end < total},      {"bytes_charged", answer.chargeBytes},
                    {"text", utf8(text)}};
  // Each shown line begins with its number, so empty text means that the range held no line; the
  // note then gives the file's length.
  if (text.isEmpty()) answer.payload["note"] = utf8(QStringLiteral("The file has %1 lines.").arg(total));
  answer.touched << file.relative;
  return answer;
}

QCoro::Task<ToolResult> readBody(CodeToolSource source, json arguments, ToolRunContext context) {
  if (isStopped(context)) co_return stoppedError();
  const QString path = textArgument(arguments, "path");
  const int first = intArgument(arguments, "start_line").value_or(1);
  const int count = intArgument(arguments, "line_count").value_or(source.sandbox->limits().readMaxLines);
  WorkerStop stop(context.cancelToken);
  std::optional<WorkerAnswer> answer;
  std::exception_ptr failure;
  QCoro::Task<WorkerAnswer> reading = runOnWorker([sandbox = source.sandbox, owner = source.owner, path, first, count] {
    return readAnswer(*sandbox, path, first, count);
  });
  try {
    answer = co_await reading;
  } catch (...) {
    failure = std::current_exception();
  }
  // A stop while the file was read wins over whatever the read gave.
  if (isStopped(context)) co_return stoppedError();
  if (failure) std::rethrow_exception(failure);
  co_return chargedAnswer(*source.sandbox, context, std::move(*answer));
}

// ---- code_search

struct SearchRequest {
  // Shared, because the request is copied into the worker's lambda and an RE2 cannot be copied.
  std::shared_ptr<const RE2> pattern;
  std::shared_ptr<const RE2> glob;
  bool globOnPath = false;
  int maxResults = 60;
  QString path;
};

bool globMatches(const SearchRequest& request, const QString& path) {
  if (!request.glob) return true;
  // A glob without "/" is tested against the last segment, so "*.dart" finds "lib/app/main.dart";
  // against the whole path it would fail, as "*" does not cross a "/".
  const QString subject = request.globOnPath ? path : path.section(u'/', -1);
  const QByteArray bytes = subject.toUtf8();
  return RE2::FullMatch(re2::StringPiece(bytes.constData(), static_cast<size_t>(bytes.size())), *request.glob);
}

// Runs until the files are used up, a stop comes, or cutBy names the limit that was reached: time,
// files or max_results.
WorkerAnswer searchAnswer(const ProjectSandbox& sandbox, const std::atomic<bool>& stop, const CodeSearchClock& clock,
                          const SearchRequest& request) {
  const SandboxLimits& limits = sandbox.limits();
  const ResolvedPath where = sandbox.resolve(request.path);
  std::optional<ProjectWalk> walk;
  bool singleFileLeft = where.kind == FsKind::file;
  if (!singleFileLeft) walk.emplace(sandbox, where.relative);
  // Gives the walk and the single file one shape: for a file the first call returns it and the
  // second ends the loop.
  const auto nextEvent = [&]() -> std::optional<WalkEvent> {
    if (walk) return walk->next();
    if (!singleFileLeft) return std::nullopt;
    singleFileLeft = false;
    return WalkEvent{WalkEvent::Type::fileFound, where.relative, {}};
  };

  const auto started = clock();
  const auto deadline = started + limits.searchTimeLimit;
  json matches = json::array();
  int matchCount = 0;
  int filesCounted = 0;
  int filesScanned = 0;
  std::optional<QString> cutBy;
  QStringList touched;
  while (!cutBy && !stop) {
    // Also read for each event, so a long walk through files that the glob rejects still ends in
    // time.
    if (clock() >= deadline) {
      cutBy = QStringLiteral("time");
      break;
    }
    const std::optional<WalkEvent> event = nextEvent();
    if (!event) break;
    if (event->type != WalkEvent::Type::fileFound) continue;
    // Tested before counting, so a folder with exactly searchMaxFiles files is not reported as
    // cut. Files that the glob rejects count too.
    if (filesCounted >= limits.searchMaxFiles) {
      cutBy = QStringLiteral("files");
      break;
    }
    ++filesCounted;
    if (!globMatches(request, event->path)) continue;
    const std::optional<QByteArray> bytes = searchableBytes(sandbox, event->path);
    if (!bytes) continue;
    Utf8LineReader lines(std::string_view(bytes->constData(), size_t(bytes->size())));
    bool scanned = true;
    size_t i = 0;
    // The index goes up in the loop's step, so a line passed over by continue is counted as well
    // and the reported line numbers stay right.
    for (std::optional<std::string_view> next = lines.next(); next; next = lines.next(), ++i) {
      if (stop) {
        scanned = false;
        break;
      }
      // The clock every line: RE2 takes time linear in a line of at most 1,000 characters, so the
      // search overruns its time by one line's work at most.
      if (clock() >= deadline) {
        cutBy = QStringLiteral("time");
        scanned = false;
        break;
      }
      const std::string_view line = utf8Prefix(*next, kSearchLineChars);
      if (!RE2::PartialMatch(re2::StringPiece(line.data(), line.size()), *request.pattern)) continue;
      const QString shown = QString::fromUtf8(next->data(), qsizetype(next->size())).trimmed();
      matches.push_back({{"path", utf8(event->path)}, {"line", i + 1}, {"text", utf8(cutWithEllipsis(shown, limits.searchMatchChars))}});
      if (!touched.contains(event->path)) touched << event->path;
      if (++matchCount >= request.maxResults) {
        // Ends the outer loop too, through its condition; scanned stays true, so this file still
        // counts in files_scanned.
        cutBy = QStringLiteral("max_results");
        break;
      }
    }
    if (scanned) ++filesScanned;
  }
  WorkerAnswer answer;
  if (stop) return answer;
  answer.payload = {{"matches", std::move(matches)}, {"files_scanned", filesScanned}, {"truncated", cutBy.has_value()}};
  if (cutBy) {
    answer.payload["truncated_by"] = utf8(*cutBy);
    answer.payload["hint"] = "This is not every match. Narrow the search with \"path\" or \"name_glob\".";
  }
  answer.chargeBytes = answerBytes(answer.payload);
  answer.touched = std::move(touched);
  return answer;
}

QCoro::Task<ToolResult> searchBody(CodeToolSource source, json arguments, ToolRunContext context) {
  if (isStopped(context)) co_return stoppedError();
  // Both patterns are checked and compiled before a worker is started, so a bad one costs no walk.
  const QString regex = textArgument(arguments, "regex").trimmed();
  if (regex.isEmpty() || regex.size() > kMaxPatternChars)
    co_return ToolError{QStringLiteral("The regex is empty or too long."), QStringLiteral("Use a short pattern of up to 300 characters.")};
  SearchRequest request;
  request.pattern = compileSearchPattern(regex);
  if (!request.pattern)
    co_return ToolError{QStringLiteral("That is not a valid regular expression."),
                        QStringLiteral("Escape special characters with a backslash, or search for a plain word.")};
  const QString glob = textArgument(arguments, "name_glob").trimmed();
  if (!glob.isEmpty()) {
    request.glob = compileGlob(glob);
    if (!request.glob)
      co_return ToolError{QStringLiteral("That is not a valid regular expression."),
                          QStringLiteral("Escape special characters with a backslash, or search for a plain word.")};
    request.globOnPath = glob.contains(u'/');
  }
  request.maxResults = std::clamp(intArgument(arguments, "max_results").value_or(60), 1, source.sandbox->limits().searchMaxResults);
  request.path = textArgument(arguments, "path");
  WorkerStop stop(context.cancelToken);
  QCoro::Task<WorkerAnswer> searching = runOnWorker([sandbox = source.sandbox, owner = source.owner, flag = stop.flag(),
                                                     clock = source.clock, request] { return searchAnswer(*sandbox, *flag, clock, request); });
  WorkerAnswer answer = co_await searching;
  co_return chargedAnswer(*source.sandbox, context, std::move(answer));
}

json property(const char* type, const char* description) { return {{"type", type}, {"description", description}}; }

json bounded(json schema, std::optional<int> minimum, std::optional<int> maximum) {
  if (minimum) schema["minimum"] = *minimum;
  if (maximum) schema["maximum"] = *maximum;
  return schema;
}

} // namespace

// Reads the time of the kernel's last tick: cheaper than the exact clock, at the price of lagging
// by some milliseconds, which suits a deadline checked line by line. The base is arbitrary, so use
// differences between readings and not a reading by itself.
std::chrono::steady_clock::time_point coarseSteadyNow() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return std::chrono::steady_clock::time_point(std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec));
}

// Each call makes a new manifest state, so a kept survey is shared by the calls of one tool list.
// The handlers copy source and pass it on by value: a coroutine keeps its parameters in its own
// frame, so it does not depend on the lambda that started it.
QList<ModelTool> codeTools(CodeToolSource source) {
  auto manifest = std::make_shared<ManifestState>();
  QList<ModelTool> tools;
  tools << makeCodebaseTool(
      QStringLiteral("code_manifest"),
      QStringLiteral("Summarise the project folder: languages with lines of code, the build and dependency files, the top two "
                     "levels of the tree, totals, and what was skipped (secrets, generated folders, binaries). Call it first, once."),
      json::object(), json::array(),
      [source, manifest](json, ToolRunContext context) { return manifestBody(source, manifest, std::move(context)); });
  // The numbers in these texts and bounds are fixed, while listBody takes its depth and page size
  // from the sandbox limits; change them together, or the model is told something other than what
  // it gets.
  tools << makeCodebaseTool(
      QStringLiteral("code_list_directory"),
      QStringLiteral("List a folder of the project: files and sub-folders (folders end with \"/\"), with a \"skipped\" list of "
                     "what is left out and why. Paths are relative to the project folder. Leave \"path\" out for the top level."),
      {{"path", property("string", "Folder to list, relative to the project folder. Default: the top level.")},
       {"depth", bounded(property("integer", "How many levels to show, 1 to 3. Default 1."), 1, 3)},
       {"page", bounded(property("integer", "Page of 200 entries, from 1. Use the \"next_page\" the previous answer gave."), 1, 100)}},
      json::array(),
      [source](json arguments, ToolRunContext context) { return listBody(source, std::move(arguments), std::move(context)); });
  tools << makeCodebaseTool(
      QStringLiteral("code_read_file"),
      QStringLiteral("Read part of one text file of the project, with line numbers. Ask for a line range rather than a whole file: "
                     "what you read is counted against a limit. The answer says how many lines the file has and whether it was cut."),
      {{"path", property("string", "File to read, relative to the project folder.")},
       {"start_line", bounded(property("integer", "First line to return, from 1. Default 1."), 1, std::nullopt)},
       {"line_count", bounded(property("integer", "How many lines, up to 400. Default 400."), 1, 400)}},
      json::array({"path"}),
      [source](json arguments, ToolRunContext context) { return readBody(source, std::move(arguments), std::move(context)); });
  tools << makeCodebaseTool(
      QStringLiteral("code_search"),
      QStringLiteral("Search the project text for a regular expression: the main way to find where something is implemented "
                     "(\"where is authentication done?\"). Case-insensitive unless the pattern has an uppercase letter. The answer "
                     "says if it was cut (too many matches, too long, too many files): narrow with \"path\" or \"name_glob\"."),
      {{"regex", property("string", "Regular expression, matched against single lines.")},
       {"path", property("string", "Folder or file to search in, relative to the project folder. Default: the whole project.")},
       {"name_glob", property("string", "Only files whose name matches, such as \"*.dart\" or \"*.{ts,tsx}\".")},
       {"max_results", bounded(property("integer", "At most this many matches, up to 60. Default 60."), 1, 60)}},
      json::array({"regex"}),
      [source](json arguments, ToolRunContext context) { return searchBody(source, std::move(arguments), std::move(context)); });
  return tools;
}

} // namespace corvane
