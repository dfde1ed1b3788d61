# Tiny models with the embedding model's interface, made at build time and never installed: the
# tests load them, and the benchmarks time the one with the real model's compute, so they are made
# whenever either is built. CORVANE_TEST_EMBEDDING_MODELS holds the sentence-model data folders,
# CORVANE_TEST_EMBEDDING_MODEL the summing model.
find_program(SYSTEM_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
set(CORVANE_TEST_EMBEDDING_MODELS "${CMAKE_BINARY_DIR}/embedding_models")
set(CORVANE_TEST_EMBEDDING_MODEL "${CORVANE_TEST_EMBEDDING_MODELS}/tiny_embedding.onnx")
add_custom_command(
  OUTPUT "${CORVANE_TEST_EMBEDDING_MODEL}"
         "${CORVANE_TEST_EMBEDDING_MODELS}/sentence/assets/models/embedding_model.onnx"
         "${CORVANE_TEST_EMBEDDING_MODELS}/no_output/assets/models/embedding_model.onnx"
         "${CORVANE_TEST_EMBEDDING_MODELS}/compute/assets/models/embedding_model.onnx"
  COMMAND "${SYSTEM_PYTHON3}" "${CMAKE_SOURCE_DIR}/tests/platform/fixtures/make_embedding_model.py"
          "${CORVANE_TEST_EMBEDDING_MODELS}"
  DEPENDS "${CMAKE_SOURCE_DIR}/tests/platform/fixtures/make_embedding_model.py"
  COMMENT "Generating the test embedding models")
add_custom_target(tiny_embedding_model DEPENDS "${CORVANE_TEST_EMBEDDING_MODEL}")
