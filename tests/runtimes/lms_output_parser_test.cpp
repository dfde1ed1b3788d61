/*
 * Feeds text to the parser for the "lms" tool's output and compares the resulting download events
 * with hand-written lists. One table of cases serves two tests: the first feeds each output whole,
 * the second cuts it at every position and then feeds single characters, so chunk boundaries must
 * not change the events. Tests about state kept between chunks hold one parser and call feed on it
 * repeatedly, while the others use a helper that builds a fresh parser. The last two tests call
 * the free text functions directly, without a parser.
 */
#include "runtimes/lms_output_parser.h"

#include <gtest/gtest.h>

namespace corvane::runtimes {
namespace {

// Text and step are passed apart because they can differ: for "42,5 %" the progress text is
// normalised to "42.5%", while the step keeps the line as it was printed.
DownloadProgress progress(qint64 done, qint64 total, QString text, QString step) {
  DownloadProgress event;
  event.bytesDone = done;
  event.bytesTotal = total;
  event.progressText = std::move(text);
  event.step = std::move(step);
  return event;
}
DownloadProgress step(QString text) {
  DownloadProgress event;
  event.step = std::move(text);
  return event;
}
DownloadProgress failure(QString text) {
  DownloadProgress event;
  event.error = std::move(text);
  return event;
}

// One parser lives through the whole list, so an unfinished line or escape from one chunk is still
// there for the next. Nothing flushes it at the end: a last line without a line end adds no step
// or progress event.
QList<DownloadProgress> feedAll(const QStringList& chunks) {
  LmsOutputParser parser;
  QList<DownloadProgress> events;
  for (const QString& chunk : chunks) events += parser.feed(chunk);
  return events;
}

} // namespace

// GoogleTest finds this printer by argument-dependent lookup, which would not look inside the
// unnamed namespace, so it stands between the two unnamed blocks. An absent byte count prints as
// -1.
void PrintTo(const DownloadProgress& event, std::ostream* out) {
  *out << "{step \"" << event.step.toStdString() << "\" done " << event.bytesDone.value_or(-1) << " total "
       << event.bytesTotal.value_or(-1) << " text \"" << event.progressText.toStdString() << "\" error \""
       << event.error.toStdString() << "\"}";
}

namespace {

struct Case {
  const char* name;
  QString output;
  // The complete list in order, so an extra event fails a case just as a missing one does.
  QList<DownloadProgress> events;
};

QList<Case> outputCases() {
  const QString esc(QChar(0x1B));
  // Binary units multiply by 1024 and decimal ones by 1000: 1.5 GiB is 1.5 * 1024^3 = 1610612736,
  // but 1,5 GB is 1500000000. A percentage becomes whole parts of 100, so 42.5 rounds up to 43. A
  // cut step is 77 characters plus three dots, 80 in all.
  return {
      {"binary units", "1.5 GiB / 4 GiB\n",
       {progress(1610612736, 4294967296, "1.5 GiB / 4 GiB", "1.5 GiB / 4 GiB")}},
      {"decimal units with a comma", "1,5 GB / 4 GB\n", {progress(1500000000, 4000000000, "1,5 GB / 4 GB", "1,5 GB / 4 GB")}},
      {"percentages", "42,5 %\r100%\r", {progress(43, 100, "42.5%", "42,5 %"), progress(100, 100, "100%", "100%")}},
      {"an unchanged value gives no event", "10%\r10% \r10 %\n", {progress(10, 100, "10%", "10%")}},
      {"a zero total is no progress", "0 B / 0 B\n", {step("0 B / 0 B")}},
      {"carriage-return redraws with spinners and bars",
       QString::fromUtf8("\xE2\xA0\x8B [=====>    ] 12.00 MB / 100.00 MB\r\xE2\xA0\x99 [=========>] 100.00 MB / 100.00 MB\r\nFinalizing download\n"),
       {progress(12000000, 100000000, "12.00 MB / 100.00 MB", "12.00 MB / 100.00 MB"),
        progress(100000000, 100000000, "100.00 MB / 100.00 MB", "100.00 MB / 100.00 MB"), step("Finalizing download")}},
      {"escapes are stripped, also when cut", esc + "[2K" + esc + "[1G" + esc + "]0;lms" + QChar(0x07) + esc + "(B" +
                                                  "Resolving model" + esc + "[0m\n" + esc + "]8;;x" + esc + "\\" + "Ready\n",
       {step("Resolving model"), step("Ready")}},
      {"a repeated step is told once", "Checking\nChecking\r\nFetching  files   now\n", {step("Checking"), step("Fetching files now")}},
      {"a long step is cut", QString(90, u'a') + "\n", {step(QString(77, u'a') + "...")}},
      {"an error ends the run", "Downloading\nError: no such model foo\n50%\n",
       {step("Downloading"), failure("Error: no such model foo")}},
      {"no space left", "write failed: ENOSPC\n", {failure("write failed: ENOSPC")}},
      {"an open line gives nothing yet", "Downloading\n40%", {step("Downloading")}},
  };
}

TEST(LmsOutputParser, ReadsWholeOutput) {
  for (const Case& c : outputCases()) EXPECT_EQ(feedAll({c.output}), c.events) << c.name;
}

TEST(LmsOutputParser, EventsDoNotDependOnWhereTheOutputIsCut) {
  for (const Case& c : outputCases()) {
    // The range includes 0 and the full size, where one of the two chunks is empty, so an empty
    // chunk must change nothing either.
    for (qsizetype at = 0; at <= c.output.size(); ++at) {
      EXPECT_EQ(feedAll({c.output.left(at), c.output.mid(at)}), c.events) << c.name << " cut at " << at;
    }
    QStringList characters;
    for (const QChar ch : c.output) characters.append(QString(ch));
    // This splits every escape sequence and every "\r\n" pair at all of its inner positions at
    // once, which a single cut cannot do.
    EXPECT_EQ(feedAll(characters), c.events) << c.name << " one character at a time";
  }
}

TEST(LmsOutputParser, KeepsAnEscapeCutAtTheEndForTheNextChunk) {
  LmsOutputParser parser;
  const QString esc(QChar(0x1B));
  EXPECT_TRUE(parser.feed(QString("Ready") + esc + "[3").isEmpty());
  // The two chunks join to the colour escape "[32m", which is removed whole; only the "x" after it
  // is text, hence "Readyx".
  EXPECT_EQ(parser.feed(QString("2mx\n")), QList<DownloadProgress>{step("Readyx")});
}

// A prompt waits for an answer without ending its line, so waiting for the line end would hang the
// run. The question is therefore reported as a failure as soon as it is recognised.
TEST(LmsOutputParser, AQuestionEndsTheRunEvenOnAnOpenLine) {
  const QString prefix = "LM Studio asked an interactive question and cannot continue: ";
  const QList<std::pair<QString, QString>> prompts = {
      {"? Choose a model (use arrow keys)", "? Choose a model (use arrow keys)"},
      {"Continue? (y/N) ", "Continue? (y/N)"},
      {"Resolving\n? Which file\n", "? Which file"},
  };
  for (const auto& [output, line] : prompts) {
    const auto events = feedAll({output});
    ASSERT_FALSE(events.isEmpty()) << output.toStdString();
    // Only the last event is compared, since the third output gives a step for "Resolving" before
    // its question. The space after "(y/N)" is trimmed from the reported line.
    EXPECT_EQ(events.last(), failure(prefix + line)) << output.toStdString();
  }
  // Only a finished line reports the tool's own failure, so a cut never shortens its text.
  EXPECT_TRUE(feedAll({"Error: no such"}).isEmpty());
}

TEST(LmsOutputParser, AnUnendedLineKeepsOnlyItsTail) {
  LmsOutputParser parser;
  // 100,000 characters arrive with no line end and must give no event; the line end then gives
  // exactly one, cut to the usual step length.
  for (int i = 0; i < 100; ++i) EXPECT_TRUE(parser.feed(QString(1000, u'x')).isEmpty());
  const auto events = parser.feed(QStringLiteral("\n"));
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events[0].step, QString(77, u'x') + "...");
}

// A bar counts only when its bracket closes and holds bar characters, so "[ok]" stays. Two or more
// white-space characters become one space, and the ends are trimmed.
TEST(LmsOutputParser, StepTextDropsBarsAndCollapsesRunsOfSpace) {
  const QList<std::pair<QString, QString>> cases = {
      {"[=====>    ] 42 B", "42 B"},
      {"a [ok] b", "a [ok] b"},          // not a bar
      {"[==]x[==", "x[=="},              // an unclosed bar stays
      {"a\tb", "a\tb"},                // one white-space character stays as it is
      {"a  \t b", "a b"},
      {QString::fromUtf8("\xE2\xA0\x8B \xE2\x96\x88\xE2\x96\x91 Fetching"), "Fetching"},
      {QString(100, u'x'), QString(77, u'x') + "..."},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(cleanLmsStepText(line), expected) << line.toStdString();
}

// The second argument tells whether the line has ended. Error texts count only when it is true,
// questions also when it is false. A question mark at the start needs white space after it, so
// "?pick one" is no question even on an ended line.
TEST(LmsOutputParser, LineErrorsIgnoreCase) {
  EXPECT_EQ(lmsLineError("ERROR: model gone", true), "ERROR: model gone");
  EXPECT_EQ(lmsLineError("Disk: No Space Left", true), "Disk: No Space Left");
  EXPECT_EQ(lmsLineError("ERROR: model gone", false), std::nullopt);
  EXPECT_TRUE(lmsLineError("?\tpick one", false).has_value());
  EXPECT_FALSE(lmsLineError("?pick one", true).has_value());
  EXPECT_TRUE(lmsLineError("Continue (Y/N)", false).has_value());
}

} // namespace
} // namespace corvane::runtimes
