#pragma once

#include <QCoroTask>

#include <chrono>

namespace corvane {

// How signals reach processes: kill(2), unless a test records them instead.
using ProcessSignalSender = int (*)(qint64 target, int signal);
// Replaces the sender; none restores kill(2). The previous sender.
ProcessSignalSender setProcessSignalSender(ProcessSignalSender sender);

// Whether any process of the group is still running; members that have exited but not been
// reaped (zombies) no longer count.
bool processGroupRunning(qint64 groupId);

// Ends the process group that `leader` leads: SIGTERM to the group, SIGKILL once `grace` has
// passed with a member still running. `reapLeader` collects the leader's exit status when it is
// this process's own child that no one else waits for (a detached start). Ids below 2 are never
// signalled: 0 and 1 would reach this application's own group and every process.
QCoro::Task<> endProcessGroup(qint64 leader, std::chrono::milliseconds grace, bool reapLeader);

// The same without waiting: SIGTERM now, and SIGKILL after `grace` from a task nobody awaits.
// For a run whose owner is gone.
void abandonProcessGroup(qint64 leader, std::chrono::milliseconds grace);

} // namespace corvane
