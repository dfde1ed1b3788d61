#pragma once

#include <QDBusConnection>
#include <QString>

#include <functional>

namespace corvane {

// Opens a folder or file of this computer with the system's default handler (a folder in the
// file manager). Kept apart from the link launcher, which lets only web and mail links out.
class LocalFileOpener {
 public:
  virtual ~LocalFileOpener() = default;
  // False when the path does not exist or nothing could open it.
  virtual bool open(const QString& path) = 0;
  // Shows the file manager with `path` selected in its folder, without opening the item itself:
  // the safe way to point at a file that would run or launch when opened. False when nothing
  // could show it.
  virtual bool reveal(const QString& path) = 0;
};

class DesktopFileOpener : public LocalFileOpener {
 public:
  // Opens a folder when no file manager takes the item to select; by default the folder's
  // default handler.
  using FolderHandler = std::function<bool(const QString& folder)>;

  explicit DesktopFileOpener(QDBusConnection bus = QDBusConnection::sessionBus(), FolderHandler openFolder = {});

  bool open(const QString& path) override;
  // Asks the session bus's running file manager service to select the item; without one, opens
  // the folder holding it.
  bool reveal(const QString& path) override;

 private:
  bool showItem(const QString& path);

  QDBusConnection bus_;
  FolderHandler openFolder_;
};

} // namespace corvane
