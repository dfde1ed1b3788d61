#pragma once

#include "platform/secure_storage.h"

#include "app/log/errors.h"
#include "storage/store/coroutine_waiters.h"

#include <QHash>

namespace corvane::test {

// A credential store in memory for tests that do not exercise the Secret Service itself; reads
// can be held back to imitate a store that does not answer.
class MemorySecureStorage : public SecureStorage {
 public:
  QHash<QString, QByteArray> entries;
  bool holdReads = false;
  bool refuseWrites = false;

  void releaseReads() {
    holdReads = false;
    released_.wakeAll();
  }

  QCoro::Task<bool> isAvailable() override { co_return true; }
  QCoro::Task<std::optional<QByteArray>> read(QString key) override {
    while (holdReads) co_await released_.wait();
    if (!entries.contains(key)) co_return std::nullopt;
    co_return entries.value(key);
  }
  QCoro::Task<> write(QString key, QByteArray value) override {
    if (refuseWrites) throw PlatformException(QStringLiteral("refused"), QStringLiteral("the store refused the write"));
    entries.insert(key, value);
    co_return;
  }
  QCoro::Task<> remove(QString key) override {
    entries.remove(key);
    co_return;
  }

 private:
  CoroutineWaiters released_;
};

} // namespace corvane::test
