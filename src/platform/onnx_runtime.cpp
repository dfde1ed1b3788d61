#include "platform/onnx_runtime.h"

#include "app/log/log.h"

#include <onnxruntime_c_api.h>

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

namespace corvane {

namespace {
// The oldest interface the application is written against; newer libraries still serve it.
constexpr uint32_t kApiVersion = 21;
constexpr char kLibraryName[] = "libonnxruntime.so.1";
} // namespace

OnnxRuntime::OnnxRuntime(QStringList candidates, Search search)
    : candidates_(std::move(candidates)), search_(search) {}

OnnxRuntime::~OnnxRuntime() {
  // The runtime keeps threads and global state; unloading it under them is not safe, so the
  // library stays mapped until the process ends.
}

QStringList OnnxRuntime::defaultCandidates(const QString& dataFolder) {
  return {QDir(dataFolder).filePath(QLatin1String(kLibraryName))};
}

void OnnxRuntime::load() {
  QStringList tries;
  for (const auto& candidate : candidates_) {
    if (QFileInfo::exists(candidate)) tries << candidate;
  }
  if (search_ == Search::candidatesThenSystem) tries << QString::fromLatin1(kLibraryName);
  for (const auto& path : tries) {
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) break;
  }
  if (!handle_) {
    Log::write(QStringLiteral("[embed] onnx runtime not found"));
    return;
  }
  using GetApiBase = const OrtApiBase* (*)();
  auto getApiBase = reinterpret_cast<GetApiBase>(dlsym(handle_, "OrtGetApiBase"));
  const OrtApiBase* base = getApiBase ? getApiBase() : nullptr;
  api_ = base ? base->GetApi(kApiVersion) : nullptr;
  if (!api_) {
    Log::warn(QStringLiteral("[embed] onnx runtime too old"));
    return;
  }
  version_ = QString::fromUtf8(base->GetVersionString());
  Log::write(QStringLiteral("[embed] onnx runtime loaded"), {IdLogField(QStringLiteral("version"), version_)});
}

bool OnnxRuntime::isAvailable() { return api() != nullptr; }

const OrtApi* OnnxRuntime::api() {
  std::call_once(loaded_, [this] { load(); });
  return api_;
}

QString OnnxRuntime::version() {
  api();
  return version_;
}

} // namespace corvane
