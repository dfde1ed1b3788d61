#pragma once

#include <QByteArray>

namespace corvane {

// Overwrites every byte of `bytes` with zero in a way the compiler may not drop.
void zeroBytes(QByteArray& bytes);

// `count` bytes from the cryptographically secure random source; throws StateError when the
// source fails.
QByteArray fillRandomKey(int count);

// Holds key material and zero-fills it when it goes out of scope.
class ScopedSecret {
 public:
  explicit ScopedSecret(QByteArray bytes) : bytes_(std::move(bytes)) {}
  ~ScopedSecret() { zeroBytes(bytes_); }
  ScopedSecret(const ScopedSecret&) = delete;
  ScopedSecret& operator=(const ScopedSecret&) = delete;

  const QByteArray& bytes() const { return bytes_; }
  QByteArray& bytes() { return bytes_; }

 private:
  QByteArray bytes_;
};

} // namespace corvane
