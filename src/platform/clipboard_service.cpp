/*
 * Puts text on the system clipboard, either plainly or as a secret. A secret goes out with the
 * platform's hint formats beside the text, and a callback handed to the timer later clears it.
 * Without a GUI application both kinds of copy do nothing.
 */
#include "platform/clipboard_service.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace corvane {

namespace {

// Qt's Windows clipboard code maps a MIME type of this form to the native format named in the
// quotes.
QString windowsFormat(const char* name) {
  return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}

// The cast fails for a plain QCoreApplication or none at all, and the null result keeps callers
// away from QGuiApplication::clipboard().
QClipboard* systemClipboard() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

ClipboardPlatform currentClipboardPlatform() {
#if defined(Q_OS_WIN)
  return ClipboardPlatform::windows;
#elif defined(Q_OS_MACOS)
  return ClipboardPlatform::macos;
#else
  return ClipboardPlatform::linuxDesktop;
#endif
}

QList<std::pair<QString, QByteArray>> secretClipboardHints(ClipboardPlatform platform) {
  switch (platform) {
    case ClipboardPlatform::linuxDesktop: return {{QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret")}};
    case ClipboardPlatform::windows: {
      // The history and cloud formats take a 32-bit value; 0 keeps the text out of both.
      const QByteArray no(4, '\0');
      return {{windowsFormat("ExcludeClipboardContentFromMonitorProcessing"), QByteArray()},
              {windowsFormat("CanIncludeInClipboardHistory"), no},
              {windowsFormat("CanUploadToCloudClipboard"), no}};
    }
    case ClipboardPlatform::macos: return {{QStringLiteral("org.nspasteboard.ConcealedType"), QByteArray()}};
  }
  return {};
}

// The caller owns the returned object until it passes it on; in copySecret, setMimeData takes it
// over.
QMimeData* secretMimeData(const QString& text, ClipboardPlatform platform) {
  auto* data = new QMimeData;
  data->setText(text);
  for (const auto& [format, bytes] : secretClipboardHints(platform)) data->setData(format, bytes);
  return data;
}

SystemClipboard::SystemClipboard(Timer timer, ClipboardPlatform platform) : timer_(std::move(timer)), platform_(platform) {}

void SystemClipboard::copy(const QString& text) {
  if (QClipboard* clipboard = systemClipboard()) clipboard->setText(text);
}

void SystemClipboard::copySecret(const QString& text) {
  QClipboard* clipboard = systemClipboard();
  if (!clipboard) return;
  clipboard->setMimeData(secretMimeData(text, platform_));
  timer_(kSecretLifetime, [text] {
    // The clipboard is looked up afresh, since the application may have gone during the wait. It
    // is cleared only while it still holds this text, so something copied since then stays.
    QClipboard* now = systemClipboard();
    if (now && now->text() == text) now->clear();
  });
}

void SystemClipboard::singleShot(std::chrono::milliseconds delay, std::function<void()> callback) {
  // With the application as context object, a callback still pending when the application is
  // destroyed is dropped.
  QTimer::singleShot(delay, QCoreApplication::instance(), std::move(callback));
}

} // namespace corvane
