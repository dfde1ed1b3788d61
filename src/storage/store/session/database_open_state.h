#pragma once

#include <QString>

#include <optional>

namespace corvane {

// What the root view shows, in this order: a wait screen, first set-up, the unlock screen, the
// application, the "credentials missing" screen, the open-failure screen.
enum class EncryptionPhase { loading, needsSetup, needsUnlock, unlocked, orphanedDatabase, loadError };
QString enumName(EncryptionPhase phase);

struct DatabaseOpenState {
  EncryptionPhase status = EncryptionPhase::loading;
  // Tells the unlock screen to ask for the key file.
  bool usesKeyFile = false;
  // Shown on the unlock screen.
  std::optional<QString> notice;
  // loadError only.
  std::optional<QString> errorMessage;
  std::optional<QString> dataDirectoryPath;

  static DatabaseOpenState of(EncryptionPhase status) { return {status}; }
  static DatabaseOpenState needsUnlock(bool usesKeyFile, std::optional<QString> notice = std::nullopt) {
    return {EncryptionPhase::needsUnlock, usesKeyFile, std::move(notice)};
  }
  static DatabaseOpenState loadError(QString message, std::optional<QString> path) {
    return {EncryptionPhase::loadError, false, std::nullopt, std::move(message), std::move(path)};
  }
  bool operator==(const DatabaseOpenState&) const = default;
};

} // namespace corvane
