#include "runtimes/process/process_group.h"

#include "app/log/fire_and_forget.h"

#include <QCoroTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>
#include <utility>

namespace corvane {

namespace {

constexpr std::chrono::milliseconds kPoll{25};
// After SIGKILL the kernel ends the members at once; this only bounds a pathological wait.
constexpr std::chrono::milliseconds kAfterKill{2000};

// The state and group of /proc/<pid>/stat: after the command, which is in parentheses and may
// itself hold spaces and parentheses, come the state, the parent and the group.
bool liveMemberOf(const QString& pid, qint64 groupId) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0) return false;
  const QList<QByteArray> fields = line.mid(close + 2).split(' ');
  if (fields.size() < 3) return false;
  return fields[0] != "Z" && fields[0] != "X" && fields[2].toLongLong() == groupId;
}

int sendWithKill(qint64 target, int signal) { return ::kill(pid_t(target), signal); }

ProcessSignalSender gSend = &sendWithKill;

void signalGroup(qint64 leader, int signal) {
  if (leader < 2) return;
  if (gSend(-leader, signal) != 0 && errno == ESRCH) gSend(leader, signal);
}

void reap(qint64 leader, bool wait) {
  int status = 0;
  ::waitpid(pid_t(leader), &status, wait ? 0 : WNOHANG);
}

QCoro::Task<bool> waitForGroupEnd(qint64 leader, std::chrono::milliseconds limit, bool reapLeader) {
  QElapsedTimer clock;
  clock.start();
  for (;;) {
    if (reapLeader) reap(leader, false);
    if (!processGroupRunning(leader)) {
      // Gone or a zombie: collecting it cannot block.
      if (reapLeader) reap(leader, true);
      co_return true;
    }
    if (clock.elapsed() >= limit.count()) co_return false;
    QTimer tick;
    tick.setSingleShot(true);
    tick.start(kPoll);
    co_await qCoro(tick).waitForTimeout();
  }
}

} // namespace

ProcessSignalSender setProcessSignalSender(ProcessSignalSender sender) {
  return std::exchange(gSend, sender ? sender : &sendWithKill);
}

bool processGroupRunning(qint64 groupId) {
  if (groupId < 2) return false;
  // No member at all, zombies included: nothing to look for.
  if (::kill(-pid_t(groupId), 0) != 0 && errno == ESRCH) return false;
  const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& entry : entries) {
    bool numeric = false;
    entry.toLongLong(&numeric);
    if (numeric && liveMemberOf(entry, groupId)) return true;
  }
  return false;
}

QCoro::Task<> endProcessGroup(qint64 leader, std::chrono::milliseconds grace, bool reapLeader) {
  if (leader < 2) co_return;
  signalGroup(leader, SIGTERM);
  const bool ended = co_await waitForGroupEnd(leader, grace, reapLeader);
  if (ended) co_return;
  signalGroup(leader, SIGKILL);
  co_await waitForGroupEnd(leader, kAfterKill, reapLeader);
}

void abandonProcessGroup(qint64 leader, std::chrono::milliseconds grace) {
  if (leader < 2) return;
  fireAndForget(endProcessGroup(leader, grace, false));
}

} // namespace corvane
