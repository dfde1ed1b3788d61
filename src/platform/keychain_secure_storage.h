#pragma once

#include "platform/secure_storage.h"

namespace corvane {

// The desktop's Secret Service (or the platform's credential manager) through QtKeychain. Entries
// live under one service name; the plain-file fallback of QtKeychain is always switched off, so a
// machine without a credential store reports itself unavailable instead of writing the secret to
// disk.
class KeychainSecureStorage final : public SecureStorage {
 public:
  explicit KeychainSecureStorage(QString service = QStringLiteral("Corvane"));

  QCoro::Task<bool> isAvailable() override;
  QCoro::Task<std::optional<QByteArray>> read(QString key) override;
  QCoro::Task<> write(QString key, QByteArray value) override;
  QCoro::Task<> remove(QString key) override;

 private:
  QString service_;
};

} // namespace corvane
