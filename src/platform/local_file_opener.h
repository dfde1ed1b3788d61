#pragma once

#include <QString>

namespace corvane {

// Opens a folder or file of this computer with the system's default handler (a folder in the
// file manager). Kept apart from the link launcher, which lets only web and mail links out.
class LocalFileOpener {
 public:
  virtual ~LocalFileOpener() = default;
  // False when the path does not exist or nothing could open it.
  virtual bool open(const QString& path) = 0;
};

class DesktopFileOpener : public LocalFileOpener {
 public:
  bool open(const QString& path) override;
};

} // namespace corvane
