#pragma once

#include "runtimes/local_runtime_driver.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <optional>

namespace corvane::runtimes {

// Reads the console output of one "lms get" run, chunk by chunk, into download events. Only
// finished lines give progress and steps, so the events do not depend on where the output was
// cut; a prompt that waits for an answer is caught on the open line too. A control sequence cut
// at the end of a chunk waits for the rest. Each chunk costs time in its own length: the open
// line keeps at most its last 4,096 characters.
class LmsOutputParser {
 public:
  static constexpr qsizetype kOpenLineLimit = 4096;

  // The events of one chunk, in order. An event with error text is the last: the run is over,
  // and later chunks give nothing.
  QList<DownloadProgress> feed(QStringView chunk);

 private:
  std::optional<DownloadProgress> readFinishedLine(const QString& line);

  QString pending_;   // the start of a control sequence the chunk cut off
  QString openLine_;  // text after the last line end, untrimmed
  QString lastStep_;
  std::optional<qint64> lastProgress_;
  bool ended_ = false;
};

// A status line as shown to the user: bars, block and Braille characters removed, white space
// collapsed, at most 80 characters.
QString cleanLmsStepText(const QString& line);

// The error a console line reports, if any: an interactive question (the run cannot answer it),
// or a failure the tool printed.
std::optional<QString> lmsLineError(const QString& line, bool finished);

} // namespace corvane::runtimes
