#include "app/log/log.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTime>

namespace corvane {

QString enumName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return QStringLiteral("debug");
    case LogLevel::info: return QStringLiteral("info");
    case LogLevel::warn: return QStringLiteral("warn");
    case LogLevel::error: return QStringLiteral("error");
  }
  return {};
}

QChar levelLabel(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return u'D';
    case LogLevel::info: return u'I';
    case LogLevel::warn: return u'W';
    case LogLevel::error: return u'E';
  }
  return u'?';
}

namespace {

LogLevel levelFixedAtBuild() {
  const QString wanted = QString::fromLatin1(kBuildLogLevel);
  for (auto level : {LogLevel::debug, LogLevel::info, LogLevel::warn, LogLevel::error}) {
    if (enumName(level) == wanted) return level;
  }
  return LogLevel::info;
}

QRegularExpression homePattern(const QString& home) {
  const QString value = home.trimmed();
  if (value.size() < 4) return {};
  static const QRegularExpression kSeparators(QStringLiteral("[\\\\/]"));
  QStringList pieces = value.split(kSeparators);
  for (auto& piece : pieces) piece = QRegularExpression::escape(piece);
  return QRegularExpression(pieces.join(QStringLiteral("[\\\\/]")), QRegularExpression::CaseInsensitiveOption);
}

// All mutable logger state sits behind one mutex: writes from workers and flushes from the UI
// thread are serialised, so lines keep the order in which they were accepted.
struct LoggerState {
  QMutex mutex;
  const LogLevel minimum = levelFixedAtBuild();
  const QRegularExpression home = homePattern(QDir::homePath());
  std::unique_ptr<QFile> sink;
};

LoggerState& state() {
  static auto* instance = new LoggerState;  // never freed: workers may log during shutdown
  return *instance;
}

void writeLine(LoggerState& s, const QString& line) {
  if (!s.sink) return;
  s.sink->write((line + u'\n').toUtf8());
}

} // namespace

QString Log::renderText(const QString& message, const LogFields& fields) {
  QString text = message;
  for (const auto& field : fields) text += u' ' + field.render();
  return text;
}

QString Log::redactHome(const QString& text, const QString& home) {
  const auto pattern = homePattern(home);
  if (pattern.pattern().isEmpty()) return text;
  return QString(text).replace(pattern, QStringLiteral("~"));
}

QString Log::formatLine(const QTime& time, LogLevel level, const QString& text) {
  return time.toString(QStringLiteral("HH:mm:ss.zzz")) + u' ' + levelLabel(level) + u' ' + text;
}

void Log::write(const QString& message, const LogFields& fields, LogLevel level) {
  auto& s = state();
  if (level < s.minimum) return;
  QString text = renderText(message, fields);
  if (!s.home.pattern().isEmpty()) text.replace(s.home, QStringLiteral("~"));
  const QString line = formatLine(QTime::currentTime(), level, text);
  QMutexLocker lock(&s.mutex);
  writeLine(s, line);
}

void Log::error(const QString& message, const LogFields& fields, std::exception_ptr error, const QString& stackTrace) {
  LogFields all = fields;
  if (error) all.append(ErrorLogField(QStringLiteral("err"), error));
  write(message, all, LogLevel::error);
  QString trace = stackTrace;
  while (!trace.isEmpty() && trace.back().isSpace()) trace.chop(1);
  if (!trace.isEmpty()) {
    QStringList frames = trace.split(u'\n');
    for (auto& frame : frames) frame.prepend(QStringLiteral("    "));
    write(frames.join(u'\n'), {}, LogLevel::error);
  }
  flush();
}

void Log::flush() {
  auto& s = state();
  QMutexLocker lock(&s.mutex);
  if (s.sink) s.sink->flush();
}

bool Log::openSink(const QString& path) {
  auto& s = state();
  QMutexLocker lock(&s.mutex);
  if (s.sink) return false;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::WriteOnly | QIODevice::Append)) return false;
  s.sink = std::move(file);
  return true;
}

bool Log::hasSink() {
  auto& s = state();
  QMutexLocker lock(&s.mutex);
  return s.sink != nullptr;
}

LogLevel Log::minimumLevel() { return state().minimum; }

} // namespace corvane
