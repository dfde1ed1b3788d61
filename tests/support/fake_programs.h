#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace corvane::test {

// Shell scripts placed first on PATH while the value lives, so code that runs a program by its
// name finds them instead of the real one. Each records its process id, and that of a child it
// starts, in a file of `pidFolder()`, and ignores SIGTERM (as does the child), so only an end by
// SIGKILL after the grace stops them.
class FakePrograms {
 public:
  FakePrograms();
  ~FakePrograms();

  // Writes the script `name` whose body (shell) runs after the set-up lines. FAKE_PIDS names
  // the pid folder; `start_child` starts the child that sleeps.
  void add(const QString& name, const QString& body);
  QString folder() const { return bin_.path(); }
  QString pidFolder() const { return pids_.path(); }
  // The ids the scripts recorded so far.
  QList<qint64> recordedPids() const;
  // Every recorded process has ended; one that ended and awaits its parent's collection counts
  // as ended.
  bool allRecordedGone() const;

 private:
  QTemporaryDir bin_;
  QTemporaryDir pids_;
  QByteArray savedPath_;
  QByteArray savedPids_;
};

// The process has ended, or ended and waits to be collected (a zombie).
bool processGone(qint64 pid);

} // namespace corvane::test
