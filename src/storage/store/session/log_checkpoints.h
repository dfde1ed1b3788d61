#pragma once

#include <QtGlobal>

#include <atomic>

namespace corvane::sql {
class Connection;
}

namespace corvane {

// A checkpoint copies the pages of the write-ahead log into the database file and syncs it. The
// engine's automatic one runs inside the commit that passes its threshold, on the commit's thread,
// while the screen waits for that commit; here a commit only notes the log's length, and the
// checkpoint runs on a connection of its own once the log is this long (the engine's default
// threshold, so the log stays about as long as before).
inline constexpr int kCheckpointAfterLogPages = 1000;
// A log written into the file whole starts over at the next transaction begun after that, but
// not at one begun while the checkpoint still runs (edits in quick succession), and a reader can
// keep it from being written whole. Where it grows on, or nothing asks for its checkpoint
// (writes outside the work queues), the committing connection checkpoints after its commit once
// the log is this long, as the engine would, so that the log and every read through it stay
// bounded: about 16 MB of pages.
inline constexpr int kCheckpointOnCommitAfterLogPages = 4000;
// What "-wal" keeps once its log starts over: without a limit it keeps the size of the largest
// transaction until the database closes.
inline constexpr qint64 kLogFileSizeLimit = qint64(16) << 20;

// From now on every commit of `db` stores the log's length in pages into `pages`, on the thread
// the commit runs on, in place of the engine's automatic checkpoint (see above). `pages` must
// outlive the connection.
void followLogLength(sql::Connection& db, std::atomic<int>& pages);

// Copies into the file what it can of the log without waiting for any reader or writer, and
// syncs the file; what it leaves (pages a reader still reads an older version through, or a
// checkpoint under way elsewhere) a later one copies. Committed rows are safe either way: what
// is in the log alone is replayed by the next open. Whether the whole log is in the file now.
bool checkpointPassively(sql::Connection& db);

} // namespace corvane
