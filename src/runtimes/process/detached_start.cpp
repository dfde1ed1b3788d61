/*
 * Starts a lasting program with posix_spawn instead of a ChildProcess, so no object here ends it
 * when it goes out of scope. startDetached resolves the executable, builds the argument and
 * environment arrays, and sets up the child's streams, group and signal mask. A program that is
 * not found or cannot be spawned gives a ProcessException. On success the caller holds just a
 * process id, which ProcessRunner::killTree accepts for ending the group and collecting the exit
 * status.
 */
#include "runtimes/process/process_runner.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "runtimes/process/process_text.h"

#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <vector>

namespace corvane {

namespace {

// posix_spawn wants NUL-terminated arrays of C strings that live until it returns.
class CStringArray {
 public:
  explicit CStringArray(const QStringList& texts) {
    for (const QString& text : texts) storage_.push_back(text.toLocal8Bit());
    // The pointers refer to buffers that storage_ owns, so they are collected once it has stopped
    // growing.
    for (QByteArray& bytes : storage_) pointers_.push_back(bytes.data());
    pointers_.push_back(nullptr);
  }
  char* const* data() { return pointers_.data(); }

 private:
  std::vector<QByteArray> storage_;
  std::vector<char*> pointers_;
};

} // namespace

qint64 ProcessRunner::startDetached(const QString& program, const QStringList& arguments,
                                    const QHash<QString, QString>& addedEnvironment) const {
  const std::optional<QString> executable = program.contains(u'/') ? std::optional(program) : findOnPath(program);
  if (!executable) throw ProcessException(QStringLiteral("%1 is not on the search path").arg(programLabel(program)), -1);

  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // insert replaces an inherited variable of the same name, so the added value wins.
  for (auto it = addedEnvironment.cbegin(); it != addedEnvironment.cend(); ++it) environment.insert(it.key(), it.value());
  // argv[0] is the resolved path, not the name passed in: "ollama" found in /usr/bin becomes
  // "/usr/bin/ollama".
  CStringArray argv(QStringList{*executable} + arguments);
  CStringArray envp(environment.toStringList());
  const QByteArray path = executable->toLocal8Bit();

  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
  // File actions run in the order they were added, so descriptor 1 already points at /dev/null
  // when 2 is made a copy of it.
  posix_spawn_file_actions_adddup2(&files, 1, 2);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // Group 0: the child leads a new group, so that it and its children can be ended together.
  posix_spawnattr_setpgroup(&attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attributes, &none);
  // The group and the mask set above take effect only through these flags.
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  // posix_spawn returns the error number instead of setting errno, so that value feeds strerror
  // and the exception.
  const int failed = posix_spawn(&pid, path.constData(), &files, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&files);
  if (failed != 0) {
    Log::debug(QStringLiteral("[proc] spawn failed"), {IdLogField(QStringLiteral("exe"), programLabel(program)),
                                                        CountLogField(QStringLiteral("args"), arguments.size())});
    throw ProcessException(QStringLiteral("%1 could not be started: %2").arg(programLabel(program), QString::fromLocal8Bit(std::strerror(failed))),
                           failed);
  }
  Log::debug(QStringLiteral("[proc] started a lasting process"),
             {IdLogField(QStringLiteral("exe"), programLabel(program)), CountLogField(QStringLiteral("args"), arguments.size())});
  return pid;
}

} // namespace corvane
