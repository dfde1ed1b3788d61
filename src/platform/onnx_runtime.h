#pragma once

#include <QString>
#include <QStringList>

#include <mutex>

struct OrtApi;

namespace corvane {

// ONNX Runtime, loaded when first asked for so that a machine without it still runs the
// application (semantic search then says it is unavailable).
class OnnxRuntime {
 public:
  enum class Search { candidatesThenSystem, candidatesOnly };

  // Library files tried in order: `candidates`, then (unless told not to) the system's search
  // path. Without the system path a machine that has a runtime installed can still stand for one
  // that has none.
  explicit OnnxRuntime(QStringList candidates, Search search = Search::candidatesThenSystem);
  ~OnnxRuntime();
  OnnxRuntime(const OnnxRuntime&) = delete;
  OnnxRuntime& operator=(const OnnxRuntime&) = delete;

  // Safe to call from any thread: the first call loads the library, the others wait for it.
  bool isAvailable();
  // The runtime's C interface, or null when it is not available.
  const OrtApi* api();
  QString version();

  // Where the product looks: beside the application library, then the system.
  static QStringList defaultCandidates(const QString& dataFolder);

 private:
  void load();

  QStringList candidates_;
  Search search_;
  std::once_flag loaded_;
  void* handle_ = nullptr;
  const OrtApi* api_ = nullptr;
  QString version_;
};

} // namespace corvane
