#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <utility>

class QMimeData;

namespace corvane {

// The system clipboard as the application writes it: plain copies, and secret copies (passwords,
// keys) that ask clipboard managers and histories to leave them alone and that are cleared
// again after a while.
class ClipboardService {
 public:
  virtual ~ClipboardService() = default;
  virtual void copy(const QString& text) = 0;
  virtual void copySecret(const QString& text) = 0;
};

enum class ClipboardPlatform { linuxDesktop, windows, macos };

ClipboardPlatform currentClipboardPlatform();

// The extra formats that mark clipboard content as a secret on `platform`: their MIME names as
// Qt writes them and their bytes.
QList<std::pair<QString, QByteArray>> secretClipboardHints(ClipboardPlatform platform);

// The text with the hints of `platform`; the caller owns the result.
QMimeData* secretMimeData(const QString& text, ClipboardPlatform platform);

// ClipboardService over QClipboard. A secret is cleared once its lifetime passed, only while the
// clipboard still holds that very text: whatever was copied meanwhile stays.
class SystemClipboard : public ClipboardService {
 public:
  static constexpr std::chrono::milliseconds kSecretLifetime{60'000};
  // Runs the callback once after the delay; tests pass one they fire by hand.
  using Timer = std::function<void(std::chrono::milliseconds, std::function<void()>)>;

  explicit SystemClipboard(Timer timer = singleShot, ClipboardPlatform platform = currentClipboardPlatform());

  void copy(const QString& text) override;
  void copySecret(const QString& text) override;

  static void singleShot(std::chrono::milliseconds delay, std::function<void()> callback);

 private:
  Timer timer_;
  ClipboardPlatform platform_;
};

} // namespace corvane
