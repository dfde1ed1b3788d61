#pragma once

#include "support/memory_secure_storage.h"

#include <QDataStream>
#include <QFile>

namespace corvane::test {

// A credential store kept in a file, so that what one process remembered is there for the next
// one, as the operating system's store would be across a crash.
class FileSecureStorage : public MemorySecureStorage {
 public:
  explicit FileSecureStorage(QString path) : path_(std::move(path)) {
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly)) return;
    QDataStream in(&file);
    in >> entries;
  }

  QCoro::Task<> write(QString key, QByteArray value) override {
    co_await MemorySecureStorage::write(std::move(key), std::move(value));
    save();
  }
  QCoro::Task<> remove(QString key) override {
    co_await MemorySecureStorage::remove(std::move(key));
    save();
  }

 private:
  void save() const {
    QFile file(path_);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    QDataStream out(&file);
    out << entries;
  }

  QString path_;
};

} // namespace corvane::test
