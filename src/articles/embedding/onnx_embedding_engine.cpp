/*
 * Runs text through an ONNX Runtime session and returns the model's output as floats. Loading
 * builds the tokenizer from the vocabulary and then the session from the model file; embedding
 * turns text into token ids, wraps them in tensors, runs the session and copies the result out.
 * Session, tokenizer, loaded flag and failure text are guarded by one mutex, which the public
 * methods hold for their whole run. Failed runtime calls become exceptions, which loading turns
 * into a false result and embedding passes to its caller.
 */
#include "articles/embedding/onnx_embedding_engine.h"

#include "app/log/log.h"
#include "platform/onnx_runtime.h"

#include <onnxruntime_c_api.h>

#include <QFile>

#include <array>
#include <stdexcept>
#include <thread>

namespace corvane {

namespace {

// The order must match the buffers array in embed, since names and tensors are paired by position.
constexpr std::array<const char*, 3> kInputNames{"input_ids", "attention_mask", "token_type_ids"};
constexpr const char* kOutputName = "sentence_embedding";
// A fixed, small pool: the machine is shared with the editor and other work, and a fixed count
// keeps timings comparable from run to run.
constexpr int kIntraOpThreads = 2;

struct OrtFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes over a failed status and throws its message; null means success. The message belongs to
// the status, so it is copied before the release. Handles that no guard owns must be released
// before calling this, as it may not return.
void check(const OrtApi* api, OrtStatus* status) {
  if (!status) return;
  const std::string message = api->GetErrorMessage(status);
  api->ReleaseStatus(status);
  throw OrtFailure(message);
}

// One environment for the whole process: the runtime wants exactly one, and it owns the logging
// and thread state that every session shares.
OrtEnv* sharedEnvironment(const OrtApi* api) {
  static std::once_flag made;
  static OrtEnv* env = nullptr;
  static std::string failure;
  // The block ends normally even when creation fails, so it is not tried again: later callers find
  // a null environment and get the same kept text.
  std::call_once(made, [api] {
    OrtStatus* status = api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "corvane", &env);
    if (status) {
      failure = api->GetErrorMessage(status);
      api->ReleaseStatus(status);
      env = nullptr;
    }
  });
  if (!env) throw OrtFailure(failure.empty() ? "ONNX Runtime environment unavailable" : failure);
  return env;
}

// The names the session offers for inputs (`inputs`) or outputs.
std::vector<std::string> sessionNames(const OrtApi* api, OrtSession* session, bool inputs) {
  OrtAllocator* allocator = nullptr;
  check(api, api->GetAllocatorWithDefaultOptions(&allocator));
  size_t count = 0;
  check(api, inputs ? api->SessionGetInputCount(session, &count) : api->SessionGetOutputCount(session, &count));
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    char* name = nullptr;
    check(api, inputs ? api->SessionGetInputName(session, i, allocator, &name)
                      : api->SessionGetOutputName(session, i, allocator, &name));
    names.emplace_back(name);
    // The runtime allocated the name with this allocator, so it goes back to the same one once
    // copied.
    allocator->Free(allocator, name);
  }
  return names;
}

// Called while loading, so a model with other input or output names fails there instead of at the
// first embed.
void requireName(const std::vector<std::string>& names, const char* name, const char* what) {
  if (std::find(names.begin(), names.end(), name) == names.end()) {
    throw std::runtime_error(std::string("the model has no ") + what + " \"" + name + "\"");
  }
}

// Releases the values it holds however the run ends.
struct ValueGuard {
  const OrtApi* api;
  std::vector<OrtValue*> values;
  // Slots are still null when a tensor was not created or the run gave no output.
  ~ValueGuard() {
    for (OrtValue* value : values) {
      if (value) api->ReleaseValue(value);
    }
  }
};

} // namespace

OnnxEmbeddingEngine::OnnxEmbeddingEngine(OnnxRuntime& runtime, QString modelPath, QString vocabularyPath)
    : runtime_(runtime), modelPath_(std::move(modelPath)), vocabularyPath_(std::move(vocabularyPath)) {}

OnnxEmbeddingEngine::~OnnxEmbeddingEngine() { releaseSession(); }

std::optional<QString> OnnxEmbeddingEngine::failure() const {
  std::lock_guard lock(mutex_);
  return failure_;
}

// Takes no lock itself: load and dispose call it with the mutex held. Clearing the pointer makes a
// second call harmless, such as the destructor after dispose.
void OnnxEmbeddingEngine::releaseSession() {
  if (session_) runtime_.api()->ReleaseSession(session_);
  session_ = nullptr;
}

// Needs the mutex held. A throw can leave the tokenizer or even the session already set, and load
// clears both.
void OnnxEmbeddingEngine::createSession() {
  const OrtApi* api = runtime_.api();
  if (!api) throw std::runtime_error("ONNX Runtime is not available on this computer");
  QFile vocabulary(vocabularyPath_);
  if (!vocabulary.open(QIODevice::ReadOnly)) {
    throw std::runtime_error("cannot read the vocabulary " + vocabularyPath_.toStdString());
  }
  tokenizer_ = WordPieceTokenizer::fromVocabulary(QString::fromUtf8(vocabulary.readAll()));
  if (!QFile::exists(modelPath_)) throw std::runtime_error("the model file " + modelPath_.toStdString() + " is missing");

  OrtEnv* env = sharedEnvironment(api);
  OrtSessionOptions* options = nullptr;
  check(api, api->CreateSessionOptions(&options));
  // The status is carried along instead of checked at once, so the options are released on every
  // path before check can throw. If setting the thread count fails, no session is created.
  OrtStatus* status = api->SetIntraOpNumThreads(options, kIntraOpThreads);
  if (!status) status = api->CreateSession(env, QFile::encodeName(modelPath_).constData(), options, &session_);
  api->ReleaseSessionOptions(options);
  check(api, status);

  const auto inputs = sessionNames(api, session_, true);
  for (const char* name : kInputNames) requireName(inputs, name, "input");
  requireName(sessionNames(api, session_, false), kOutputName, "output");
}

bool OnnxEmbeddingEngine::load() {
  std::lock_guard lock(mutex_);
  // Only success is remembered here; after a failure the next call tries again from the start.
  if (loaded_) return true;
  try {
    createSession();
    loaded_ = true;
    failure_.reset();
    Log::debug(QStringLiteral("[embed] model ready"));
    return true;
  } catch (...) {
    releaseSession();
    tokenizer_.reset();
    // The exception is held so that its text can be read by rethrowing it and the same exception
    // can go to the log.
    const auto error = std::current_exception();
    QString text;
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      text = QString::fromUtf8(e.what());
    }
    failure_ = QStringLiteral("Embedding model failed to load: ") + text;
    Log::error(QStringLiteral("[embed] model failed to load"), {}, error);
    return false;
  }
}

std::vector<float> OnnxEmbeddingEngine::embed(const QString& text) {
  std::lock_guard lock(mutex_);
  if (!loaded_) {
    throw std::logic_error(failure_.value_or(QStringLiteral("OnnxEmbeddingEngine not initialised")).toStdString());
  }
  const OrtApi* api = runtime_.api();
  std::vector<int64_t> ids = tokenizer_->encode(text);
  std::vector<int64_t> mask(ids.size()), types(ids.size(), 0);
  // Id 0 counts as padding. When [PAD] has id 0, two words of one piece each give four ones, for
  // [CLS], the words and [SEP], followed by 124 zeros.
  for (size_t i = 0; i < ids.size(); ++i) mask[i] = ids[i] != 0 ? 1 : 0;

  OrtMemoryInfo* memory = nullptr;
  check(api, api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));
  // The guards exist before anything is created, so a throw at any later step releases exactly the
  // values made so far.
  ValueGuard inputs{api, {nullptr, nullptr, nullptr}};
  ValueGuard outputs{api, {nullptr}};
  const std::array<int64_t, 2> shape{1, WordPieceTokenizer::kSequenceLength};
  std::array<std::vector<int64_t>*, 3> buffers{&ids, &mask, &types};
  OrtStatus* status = nullptr;
  for (size_t i = 0; i < buffers.size() && !status; ++i) {
    // The tensors use these vectors' memory without copying it, so ids, mask and types must stay
    // alive and keep their size until the run is over.
    status = api->CreateTensorWithDataAsOrtValue(memory, buffers[i]->data(), buffers[i]->size() * sizeof(int64_t),
                                                 shape.data(), shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64,
                                                 &inputs.values[i]);
  }
  api->ReleaseMemoryInfo(memory);
  check(api, status);
  const char* outputNames[] = {kOutputName};
  // The output slot is null on entry, which makes the runtime allocate the result; the guard then
  // owns it.
  check(api, api->Run(session_, nullptr, kInputNames.data(), inputs.values.data(), kInputNames.size(), outputNames, 1,
                      outputs.values.data()));

  OrtTensorTypeAndShapeInfo* info = nullptr;
  check(api, api->GetTensorTypeAndShape(outputs.values[0], &info));
  size_t count = 0;
  status = api->GetTensorShapeElementCount(info, &count);
  api->ReleaseTensorTypeAndShapeInfo(info);
  check(api, status);
  float* values = nullptr;
  check(api, api->GetTensorMutableData(outputs.values[0], reinterpret_cast<void**>(&values)));
  // The floats belong to the output tensor, which the guard releases on return, so they are copied
  // here.
  return std::vector<float>(values, values + count);
}

// Waits for a running embed, since both take the mutex. The paths stay, so load can build
// everything again.
void OnnxEmbeddingEngine::dispose() {
  std::lock_guard lock(mutex_);
  releaseSession();
  tokenizer_.reset();
  loaded_ = false;
}

} // namespace corvane
