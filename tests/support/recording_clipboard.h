#pragma once

#include "platform/clipboard_service.h"

#include <QStringList>

namespace corvane::test {

// Stands in for the system clipboard: records each copy, secrets apart.
class RecordingClipboard : public ClipboardService {
 public:
  void copy(const QString& text) override { copies << text; }
  void copySecret(const QString& text) override { secrets << text; }

  QStringList copies;
  QStringList secrets;
};

} // namespace corvane::test
