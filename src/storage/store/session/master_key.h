#pragma once

#include <QByteArray>
#include <QString>

namespace corvane {

// The 32-byte key of the database and the settings file. It cannot be copied by accident;
// `destroy` zero-fills it and every later use throws StateError "MasterKey already destroyed".
class MasterKey {
 public:
  static constexpr int kBytes = 32;

  // An empty key that counts as destroyed (a placeholder for results not yet assigned).
  MasterKey() = default;
  // Takes the bytes; ArgumentError unless there are exactly 32.
  explicit MasterKey(QByteArray bytes);
  ~MasterKey();
  MasterKey(MasterKey&& other) noexcept;
  MasterKey& operator=(MasterKey&& other) noexcept;
  MasterKey(const MasterKey&) = delete;
  MasterKey& operator=(const MasterKey&) = delete;

  // A second key with the same bytes, kept for a rollback.
  MasterKey duplicate() const;
  const QByteArray& bytes() const;
  // 64 lower-case hexadecimal digits. The caller zero-fills the result when done.
  QByteArray toHex() const;
  void destroy();
  bool isDestroyed() const { return destroyed_; }

 private:
  void requireLive() const;

  QByteArray bytes_;
  bool destroyed_ = true;
};

} // namespace corvane
