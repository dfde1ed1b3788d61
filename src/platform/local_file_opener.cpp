#include "platform/local_file_opener.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace corvane {
namespace {

// A file manager that does not answer within this long is treated as absent.
constexpr int kShowItemsTimeoutMs = 3000;

bool openWithDefaultHandler(const QString& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

DesktopFileOpener::DesktopFileOpener(QDBusConnection bus, FolderHandler openFolder)
    : bus_(std::move(bus)), openFolder_(openFolder ? std::move(openFolder) : FolderHandler(openWithDefaultHandler)) {}

bool DesktopFileOpener::open(const QString& path) {
  const QFileInfo target(path);
  if (!target.exists()) return false;
  return openWithDefaultHandler(target.absoluteFilePath());
}

bool DesktopFileOpener::reveal(const QString& path) {
  const QFileInfo target(path);
  if (!target.exists()) return false;
  if (showItem(target.absoluteFilePath())) return true;
  return openFolder_(target.absolutePath());
}

bool DesktopFileOpener::showItem(const QString& path) {
  const QString service = QStringLiteral("org.freedesktop.FileManager1");
  if (!bus_.isConnected()) return false;
  // The call waits for its answer: only a file manager that is already running is asked, so the
  // window never hangs while the bus starts one; the folder opens instead.
  QDBusConnectionInterface* names = bus_.interface();
  if (!names || !names->isServiceRegistered(service).value()) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/FileManager1"), service,
                                                     QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
  const QDBusMessage reply = bus_.call(call, QDBus::Block, kShowItemsTimeoutMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

} // namespace corvane
