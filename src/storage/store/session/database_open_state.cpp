/*
 * Turns a phase of opening the database into its enumerator's name as text.
 */
#include "storage/store/session/database_open_state.h"

namespace corvane {

QString enumName(EncryptionPhase phase) {
  switch (phase) {
    case EncryptionPhase::loading: return QStringLiteral("loading");
    case EncryptionPhase::needsSetup: return QStringLiteral("needsSetup");
    case EncryptionPhase::needsUnlock: return QStringLiteral("needsUnlock");
    case EncryptionPhase::unlocked: return QStringLiteral("unlocked");
    case EncryptionPhase::orphanedDatabase: return QStringLiteral("orphanedDatabase");
    case EncryptionPhase::loadError: return QStringLiteral("loadError");
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer; the result
  // is a null QString.
  return {};
}

} // namespace corvane
