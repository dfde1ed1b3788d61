/*
 * Puts scripts ahead of the real programs on PATH and follows their processes through the pid
 * files they write. The constructor changes this process's environment and the destructor restores
 * it, so only programs started in between inherit the changes.
 */
#include "support/fake_programs.h"

#include <QDir>
#include <QFile>

namespace corvane::test {

FakePrograms::FakePrograms() : savedPath_(qgetenv("PATH")), savedPids_(qgetenv("FAKE_PIDS")) {
  qputenv("PATH", (bin_.path() + u':').toLocal8Bit() + savedPath_);
  qputenv("FAKE_PIDS", pids_.path().toLocal8Bit());
}

FakePrograms::~FakePrograms() {
  qputenv("PATH", savedPath_);
  // An empty saved value counts as unset, so the variable is removed.
  if (savedPids_.isEmpty()) qunsetenv("FAKE_PIDS");
  else qputenv("FAKE_PIDS", savedPids_);
}

void FakePrograms::add(const QString& name, const QString& body) {
  QFile script(QDir(bin_.path()).filePath(name));
  script.open(QIODevice::WriteOnly);
  // An ignored signal stays ignored in child processes, so the child needs no trap. The single
  // quotes around its code make $$ the child's own id.
  script.write("#!/bin/sh\n"
               "trap '' TERM\n"
               "echo $$ > \"$FAKE_PIDS/$(basename \"$0\")-$$\"\n"
               "start_child() { sh -c 'echo $$ > \"$FAKE_PIDS/child-$$\"; while :; do sleep 1; done' & }\n");
  script.write(body.toUtf8());
  script.write("\n");
  script.close();
  script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QList<qint64> FakePrograms::recordedPids() const {
  QList<qint64> pids;
  for (const QString& name : QDir(pids_.path()).entryList(QDir::Files)) {
    QFile file(QDir(pids_.path()).filePath(name));
    if (file.open(QIODevice::ReadOnly)) pids.append(file.readAll().trimmed().toLongLong());
  }
  return pids;
}

bool FakePrograms::allRecordedGone() const {
  for (qint64 pid : recordedPids())
    if (!processGone(pid)) return false;
  return true;
}

bool processGone(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  // The program name stands in parentheses and may itself contain ')', so the state letter is
  // sought after the last one: "7 (a) b) Z 1" gives Z.
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.size() > close + 2 && (line[close + 2] == 'Z' || line[close + 2] == 'X');
}

} // namespace corvane::test
