#include "app/log/log.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QRegularExpression>
#include <QTime>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// All mutable logger state sits behind one mutex: writes from workers are serialised, so lines
// keep the order in which they were accepted. The sink is a plain descriptor with no buffer in
// the process: each line is the operating system's as soon as it is written, so a crash or a
// kill right after a write still leaves it in the file.
struct LoggerState {
  QMutex mutex;
  const LogLevel minimum = levelFixedAtBuild();
  const QRegularExpression home = homePattern(QDir::homePath());
  int sink = -1;
};

LoggerState& state() {
  static auto* instance = new LoggerState;  // never freed: workers may log during shutdown
  return *instance;
}

void writeLine(LoggerState& s, const QString& line) {
  if (s.sink < 0) return;
  const QByteArray bytes = (line + u'\n').toUtf8();
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(s.sink, bytes.constData() + done, size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // a full disk loses the line, not the program
    done += written;
  }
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
  // Every write already went to the operating system; taking the lock waits for one under way.
  auto& s = state();
  QMutexLocker lock(&s.mutex);
}

bool Log::openSink(const QString& path) {
  auto& s = state();
  QMutexLocker lock(&s.mutex);
  if (s.sink >= 0) return false;
  // Only the owner may read the log, whatever the umask: it tells what the user worked on.
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  s.sink = fd;
  return true;
}

bool Log::hasSink() {
  auto& s = state();
  QMutexLocker lock(&s.mutex);
  return s.sink >= 0;
}

LogLevel Log::minimumLevel() { return state().minimum; }

} // namespace corvane
