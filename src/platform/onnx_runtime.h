#pragma once

#include <QString>
#include <QStringList>

struct OrtApi;

namespace corvane {

// ONNX Runtime, loaded when first asked for so that a machine without it still runs the
// application (semantic search then says it is unavailable).
class OnnxRuntime {
 public:
  // Library files tried in order: `candidates`, then the system's search path.
  explicit OnnxRuntime(QStringList candidates);
  ~OnnxRuntime();
  OnnxRuntime(const OnnxRuntime&) = delete;
  OnnxRuntime& operator=(const OnnxRuntime&) = delete;

  bool isAvailable();
  // The runtime's C interface, or null when it is not available.
  const OrtApi* api();
  QString version();

  // Where the product looks: beside the application library, then the system.
  static QStringList defaultCandidates(const QString& dataFolder);

 private:
  void load();

  QStringList candidates_;
  bool attempted_ = false;
  void* handle_ = nullptr;
  const OrtApi* api_ = nullptr;
  QString version_;
};

} // namespace corvane
