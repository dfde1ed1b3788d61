#pragma once

#include <QString>

namespace corvane {

// The application's private folders (application support, the data directory, the logs) hold
// maps, keys and logs: only their owner may open what the application makes there, whatever the
// process's umask. Files written elsewhere (exports, shares) keep the umask's modes.

// Makes `path` and its missing parents, each folder it creates owner-only (0700); folders that
// already exist keep their modes. False when the folder is not there afterwards.
bool makeOwnerOnlyFolder(const QString& path);

// Sets an existing folder to 0700, or an existing file to 0600. False when that fails.
bool restrictToOwner(const QString& path);

// Creates `path` empty and owner-only (0600) when it does not exist yet, so that a library which
// creates its files with modes of its own (SQLite) opens this one instead. False on failure.
bool createOwnerOnlyFile(const QString& path);

} // namespace corvane
