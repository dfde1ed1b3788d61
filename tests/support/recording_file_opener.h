#pragma once

#include "platform/local_file_opener.h"

#include <QStringList>

namespace corvane::test {

// Records what it was asked to open, opening nothing.
class RecordingFileOpener : public LocalFileOpener {
 public:
  bool open(const QString& path) override {
    opened << path;
    return true;
  }
  QStringList opened;
};

} // namespace corvane::test
