#pragma once

#include "storage/store/session/crypto_header.h"
#include "storage/store/session/master_key.h"

#include <QCoroTask>

#include <optional>

namespace corvane {

class SessionKeySlot;

enum class UnlockStatus { success, wrongCredentials, notInitialized, dbError };
QString enumName(UnlockStatus status);

struct UnlockResult {
  UnlockStatus status;
};

struct KeyMaterial {
  MasterKey key;
  CryptoHeader header;
};

// The master key for a passphrase and optional key file under the header's salt and cost,
// derived on a worker.
QCoro::Task<MasterKey> deriveMasterKey(QString passphrase, std::optional<QByteArray> keyFile, CryptoHeader header);

// A new salt, the standard cost, the derived key and its verification token.
QCoro::Task<KeyMaterial> createKeyMaterial(QString passphrase, std::optional<QByteArray> keyFile);

// Whether the key opens the header's token. Never throws: any failure answers false.
bool verifyMasterKey(const MasterKey& key, const CryptoHeader& header);

// Derives a key with the header at `headerPath` and, when it opens the token, makes it the session
// key. Wrong credentials change nothing.
QCoro::Task<UnlockResult> deriveAndVerifyKey(SessionKeySlot& slot, QString headerPath, QString passphrase,
                                             std::optional<QByteArray> keyFile);

} // namespace corvane
