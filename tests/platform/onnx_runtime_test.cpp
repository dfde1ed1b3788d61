/*
 * Loads the ONNX Runtime library from a path at run time, then drives it through its C function
 * table. One test runs a small model from session setup to output values, the other checks what a
 * missing library reports. Objects made through the table are plain pointers, so the test releases
 * them itself.
 */
#include "platform/onnx_runtime.h"

#include <onnxruntime_c_api.h>

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace corvane {
namespace {

// Aborts the test on a runtime failure, releasing the status.
void check(const OrtApi* api, OrtStatus* status) {
  if (!status) return;
  // The text belongs to the status, so it is copied before the status is released.
  const std::string message = api->GetErrorMessage(status);
  api->ReleaseStatus(status);
  FAIL() << message;
}

TEST(OnnxRuntimeTest, LoadsAtRunTimeAndRunsAModel) {
  OnnxRuntime runtime({QStringLiteral(CORVANE_TEST_ONNXRUNTIME_LIBRARY)});
  ASSERT_TRUE(runtime.isAvailable());
  EXPECT_FALSE(runtime.version().isEmpty());
  const OrtApi* api = runtime.api();

  OrtEnv* env = nullptr;
  check(api, api->CreateEnv(ORT_LOGGING_LEVEL_WARNING, "test", &env));
  OrtSessionOptions* options = nullptr;
  check(api, api->CreateSessionOptions(&options));
  OrtSession* session = nullptr;
  check(api, api->CreateSession(env, CORVANE_TEST_EMBEDDING_MODEL, options, &session));
  OrtMemoryInfo* memory = nullptr;
  check(api, api->CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory));

  // One sequence of 128 positions: five tokens, 100 to 104, with mask 1, then zeros as padding.
  std::vector<int64_t> ids(128, 0), mask(128, 0), types(128, 0);
  for (int i = 0; i < 5; ++i) {
    ids[i] = 100 + i;
    mask[i] = 1;
  }
  const std::array<int64_t, 2> shape{1, 128};
  std::array<OrtValue*, 3> inputs{};
  std::vector<int64_t>* buffers[3] = {&ids, &mask, &types};
  for (int i = 0; i < 3; ++i) {
    // The tensors use the vectors' memory without copying it, 128 * 8 = 1024 bytes each, so the
    // vectors must neither resize nor go away before the run is over.
    check(api, api->CreateTensorWithDataAsOrtValue(memory, buffers[i]->data(), buffers[i]->size() * sizeof(int64_t),
                                                   shape.data(), shape.size(), ONNX_TENSOR_ELEMENT_DATA_TYPE_INT64,
                                                   &inputs[i]));
  }
  const char* inputNames[] = {"input_ids", "attention_mask", "token_type_ids"};
  const char* outputNames[] = {"sentence_embedding"};
  // Left null so that the runtime allocates the output; the test then has to release it.
  OrtValue* output = nullptr;
  check(api, api->Run(session, nullptr, inputNames, inputs.data(), 3, outputNames, 1, &output));
  float* values = nullptr;
  check(api, api->GetTensorMutableData(output, reinterpret_cast<void**>(&values)));
  EXPECT_FLOAT_EQ(values[0], 510.0f);  // 100 + 101 + 102 + 103 + 104
  // Equal to the sum of the mask; the value after it equals the sum of the type ids.
  EXPECT_FLOAT_EQ(values[1], 5.0f);
  EXPECT_FLOAT_EQ(values[2], 0.0f);

  api->ReleaseValue(output);
  for (auto* input : inputs) api->ReleaseValue(input);
  api->ReleaseMemoryInfo(memory);
  api->ReleaseSession(session);
  api->ReleaseSessionOptions(options);
  api->ReleaseEnv(env);
}

TEST(OnnxRuntimeTest, MissingLibraryIsReportedUnavailable) {
  // Without the system path, even a machine with a system-wide runtime has none here.
  OnnxRuntime runtime({QStringLiteral("/nonexistent/libonnxruntime.so.1")}, OnnxRuntime::Search::candidatesOnly);
  EXPECT_FALSE(runtime.isAvailable());
  EXPECT_EQ(runtime.api(), nullptr);
  EXPECT_TRUE(runtime.version().isEmpty());
}

} // namespace
} // namespace corvane
