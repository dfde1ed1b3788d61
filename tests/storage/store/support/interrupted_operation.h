#pragma once

#include "storage/store/session/database_file_steps.h"

#include <QString>

namespace corvane::test {

inline const QString kOldPassphrase = QStringLiteral("old passphrase one");
inline const QString kNewPassphrase = QStringLiteral("new passphrase two");
inline const QString kKeepsake = QStringLiteral("my maps");

enum class Operation { protect, changePassphrase };

// Makes the directory under `root` ready for `operation`: a plaintext database with the keepsake
// for protect; a protected one (old passphrase, remembered in the key store at `keyStorePath`)
// with a "theme_mode" setting for a change.
void prepareFor(const QString& root, Operation operation);

// The file that stands for the operating system's credential store of every start over `root`.
QString keyStorePath(const QString& root);

// Runs `operation` in a fresh application over `root`, calling `hook` before each file step.
// Returns normally when the operation completed; its failure reaches the caller.
void runOperation(const QString& root, Operation operation, const FileStepHook& hook);

} // namespace corvane::test
