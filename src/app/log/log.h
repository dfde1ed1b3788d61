#pragma once

#include "app/log/log_fields.h"

#include <QString>
#include <QTime>

#include <exception>
#include <memory>

namespace corvane {

enum class LogLevel { debug, info, warn, error };

// The name of the minimum level fixed when the program is built (empty in the shipped build,
// which means info). It is defined alone in its own object file, so that a test program can link
// its own definition instead.
extern const char kBuildLogLevel[];

QString enumName(LogLevel level);
// "D", "I", "W" or "E".
QChar levelLabel(LogLevel level);

// The one process-wide logger. Safe to call from any thread: lines reach the file in the order
// in which they were accepted. Until start-up hands it a sink, lines are formatted and dropped.
class Log {
 public:
  static void write(const QString& message, const LogFields& fields = {}, LogLevel level = LogLevel::info);
  static void debug(const QString& message, const LogFields& fields = {}) { write(message, fields, LogLevel::debug); }
  static void warn(const QString& message, const LogFields& fields = {}) { write(message, fields, LogLevel::warn); }
  // Writes the entry (with an "err" field when an error is given), then the stack trace as a
  // second entry with every frame indented by four spaces, then flushes.
  static void error(const QString& message, const LogFields& fields = {}, std::exception_ptr error = nullptr,
                    const QString& stackTrace = {});
  // Returns once every line accepted so far is in the file. A failed flush is ignored.
  static void flush();

  // Opens `path` for appending as the sink. Only the first successful call has an effect.
  static bool openSink(const QString& path);
  static bool hasSink();
  static LogLevel minimumLevel();

  // The pieces of a line, exposed for tests of the exact shape.
  static QString formatLine(const QTime& time, LogLevel level, const QString& text);
  static QString renderText(const QString& message, const LogFields& fields);
  // `text` with the home folder `home` written "~" (separators either way, any letter case);
  // a home shorter than 4 characters replaces nothing.
  static QString redactHome(const QString& text, const QString& home);
};

} // namespace corvane
