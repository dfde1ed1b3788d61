#pragma once

#include "platform/local_file_opener.h"

#include <QStringList>

namespace corvane::test {

// Records what it was asked to open or reveal, opening nothing; answers `succeeds`.
class RecordingFileOpener : public LocalFileOpener {
 public:
  bool open(const QString& path) override {
    opened << path;
    return succeeds;
  }
  bool reveal(const QString& path) override {
    revealed << path;
    return succeeds;
  }
  QStringList opened;
  QStringList revealed;
  bool succeeds = true;
};

} // namespace corvane::test
