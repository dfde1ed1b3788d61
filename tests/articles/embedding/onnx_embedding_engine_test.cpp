/*
 * Runs the ONNX sentence embedder against a real runtime and small generated models, and checks
 * which embedder createEmbedder picks for an id. Expected vectors are worked out separately from
 * the table the model was generated with, using the same vocabulary file. An engine has to be
 * loaded before it embeds; without a model, embed throws the reason, which is the kept load
 * failure if there was one. The remaining tests damage copies of the data folder or plant a
 * foreign model in the temporary folder to see what load does.
 */
#include "articles/embedding/create_embedder.h"
#include "articles/embedding/hashing_embedder.h"
#include "articles/embedding/onnx_embedding_engine.h"
#include "platform/onnx_runtime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdlib>

namespace corvane {
namespace {

// Initialised from top to bottom within this file, so kModels has to stay above kSentenceFolder,
// which is built from it.
const QString kModels = QStringLiteral(CORVANE_TEST_EMBEDDING_MODELS);
const QString kSentenceFolder = kModels + QStringLiteral("/sentence");
const QString kSentenceModel = QString::fromLatin1("all-minilm-l6-v2");

// Built on first use and shared by the tests that need a working runtime; being static, it
// outlives every engine they create.
OnnxRuntime& realRuntime() {
  static OnnxRuntime runtime({QStringLiteral(CORVANE_TEST_ONNXRUNTIME_LIBRARY)}, OnnxRuntime::Search::candidatesOnly);
  return runtime;
}

// Row n belongs to token id n. The newline at the end of the file leaves an empty last piece,
// which is skipped because it would otherwise become a one-value row.
std::vector<std::vector<double>> table() {
  QFile file(kSentenceFolder + QStringLiteral("/table.txt"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<std::vector<double>> rows;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    std::vector<double> row;
    for (const QByteArray& value : line.split(' ')) row.push_back(value.toDouble());
    rows.push_back(row);
  }
  return rows;
}

// What the generated model computes: the mean of the table rows of the ids under the mask.
std::vector<double> expectedVector(const QString& text) {
  QFile vocabulary(embeddingVocabularyPath(kSentenceFolder));
  EXPECT_TRUE(vocabulary.open(QIODevice::ReadOnly));
  // Taking the ids from the real tokenizer limits the comparison to what the model does with them.
  const auto ids = WordPieceTokenizer::fromVocabulary(QString::fromUtf8(vocabulary.readAll())).encode(text);
  const auto rows = table();
  std::vector<double> sum(rows.front().size(), 0.0);
  int count = 0;
  for (const int64_t id : ids) {
    // encode pads to a fixed length with id 0, which the mask leaves out. Counting padding would
    // shrink the mean: two real ids in 128 slots would be divided by 128 instead of 2. Even an
    // empty text gets a start and an end id, so count does not stay 0.
    if (id == 0) continue;
    ++count;
    for (size_t d = 0; d < sum.size(); ++d) sum[d] += rows.at(size_t(id)).at(d);
  }
  for (double& value : sum) value /= count;
  return sum;
}

// The engine comes back unloaded; callers call load() themselves.
std::shared_ptr<TextEmbedder> sentenceEngine(const QString& folder = kSentenceFolder) {
  return createEmbedder(kSentenceModel, realRuntime(), folder);
}

TEST(OnnxEmbeddingEngineTest, CreateEmbedderPicksByModelId) {
  EXPECT_NE(dynamic_cast<OnnxEmbeddingEngine*>(sentenceEngine().get()), nullptr);
  // The id is matched exactly: an empty one or the sentence model's name in capitals falls back to
  // hashing, which embeds without a load.
  for (const char* id : {"local-hash-384", "", "ALL-MINILM-L6-V2"}) {
    auto embedder = createEmbedder(QString::fromLatin1(id), realRuntime(), kSentenceFolder);
    ASSERT_NE(dynamic_cast<HashingEmbedder*>(embedder.get()), nullptr) << id;
    EXPECT_EQ(embedder->embed(QStringLiteral("car")).size(), 384u);
  }
}

TEST(OnnxEmbeddingEngineTest, EmbedsWithTheRealRuntimeUnderTheMask) {
  auto engine = sentenceEngine();
  ASSERT_TRUE(engine->load());
  EXPECT_TRUE(engine->load());  // loads once
  // 300 words are more than the tokenizer's 128 slots, so this text also checks a full input
  // without padding.
  const QString longText = QStringList(300, QStringLiteral("river")).join(QLatin1Char(' '));
  for (const QString& text : {QStringLiteral("car repair"), QStringLiteral("Unbelievably the flowers"), QString(),
                              QStringLiteral("zebra"), longText}) {
    const auto actual = engine->embed(text);
    const auto expected = expectedVector(text);
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t d = 0; d < actual.size(); ++d) EXPECT_NEAR(actual[d], expected[d], 1e-6) << text.left(20).toStdString();
  }
  EXPECT_EQ(engine->embed(QStringLiteral("car")), engine->embed(QStringLiteral("automobile")));
}

TEST(OnnxEmbeddingEngineTest, EmbedBeforeLoadOrAfterDisposeIsAStateError) {
  auto engine = sentenceEngine();
  // Caught by hand because the message matters too, which EXPECT_THROW would not show.
  try {
    engine->embed(QStringLiteral("car"));
    FAIL() << "embedded without a model";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "OnnxEmbeddingEngine not initialised");
  }
  ASSERT_TRUE(engine->load());
  // dispose puts the engine back to its unloaded state, and a later load makes it usable again.
  engine->dispose();
  EXPECT_THROW(engine->embed(QStringLiteral("car")), std::logic_error);
  ASSERT_TRUE(engine->load());
  EXPECT_EQ(engine->embed(QStringLiteral("car")).size(), 8u);
}

// Copies the sentence data folder into `dir`, letting `damage` change the model file.
QString copiedFolder(const QTemporaryDir& dir, const std::function<void(const QString& model)>& damage) {
  // QFile::copy does not overwrite an existing file, so each copy gets a folder number of its own.
  static int made = 0;
  const QString folder = dir.filePath(QStringLiteral("data%1").arg(++made));
  QDir().mkpath(folder + QStringLiteral("/assets/models"));
  EXPECT_TRUE(QFile::copy(embeddingVocabularyPath(kSentenceFolder), embeddingVocabularyPath(folder)));
  EXPECT_TRUE(QFile::copy(embeddingModelPath(kSentenceFolder), embeddingModelPath(folder)));
  damage(embeddingModelPath(folder));
  return folder;
}

TEST(OnnxEmbeddingEngineTest, LoadFailsWithItsCauseKept) {
  QTemporaryDir dir;
  // Names a file that does not exist in the fresh folder. It is declared before the cases so that
  // it is destroyed after the engine built on it.
  OnnxRuntime noRuntime({dir.filePath(QStringLiteral("libonnxruntime.so.1"))}, OnnxRuntime::Search::candidatesOnly);
  const struct {
    const char* name;
    std::shared_ptr<TextEmbedder> engine;
    const char* cause;
  } cases[] = {
      {"no runtime", createEmbedder(kSentenceModel, noRuntime, kSentenceFolder), "not available"},
      {"missing file", sentenceEngine(copiedFolder(dir, [](const QString& m) { QFile::remove(m); })), "missing"},
      {"truncated file",
       sentenceEngine(copiedFolder(dir, [](const QString& m) { QFile::resize(m, QFileInfo(m).size() / 2); })), ""},
      {"no output", sentenceEngine(kModels + QStringLiteral("/no_output")), "sentence_embedding"},
      {"no vocabulary", sentenceEngine(dir.filePath(QStringLiteral("empty"))), "vocabulary"},
  };
  for (const auto& c : cases) {
    // load() is reachable through the interface, but failure() is read from the concrete engine.
    auto* engine = dynamic_cast<OnnxEmbeddingEngine*>(c.engine.get());
    ASSERT_NE(engine, nullptr);
    EXPECT_FALSE(engine->load()) << c.name;
    const QString failure = engine->failure().value_or(QString());
    EXPECT_TRUE(failure.startsWith(QStringLiteral("Embedding model failed to load: "))) << c.name;
    EXPECT_TRUE(failure.contains(QString::fromLatin1(c.cause))) << c.name << ": " << failure.toStdString();
    try {
      engine->embed(QStringLiteral("car"));
      // Unlike FAIL, ADD_FAILURE does not return, so the remaining cases still run.
      ADD_FAILURE() << c.name << " embedded";
    } catch (const std::logic_error& e) {
      EXPECT_EQ(QString::fromUtf8(e.what()), failure);
    }
  }
}

TEST(OnnxEmbeddingEngineTest, AModelPlantedInTheTemporaryFolderIsNeverRead) {
  QTemporaryDir tmp;
  const QString planted = tmp.filePath(QStringLiteral("embedding_model.onnx"));
  ASSERT_TRUE(QFile::copy(kModels + QStringLiteral("/tiny_embedding.onnx"), planted));
  const QDateTime plantedAt = QFileInfo(planted).lastModified();
  // From here until TMPDIR is put back, nothing may leave the test early, or later tests would run
  // with a temporary folder that has been deleted. The ASSERTs therefore wait until after the
  // restore.
  const QByteArray oldTmp = qgetenv("TMPDIR");
  qputenv("TMPDIR", QFile::encodeName(tmp.path()));
  auto engine = sentenceEngine();
  const bool loaded = engine->load();
  // embed throws when no model is loaded, which would skip the restore below.
  const auto vector = loaded ? engine->embed(QStringLiteral("car")) : std::vector<float>{};
  qputenv("TMPDIR", oldTmp);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(vector.size(), 8u);  // the planted model answers with 3 numbers
  // Nothing of the model's was written there (other libraries may leave their own logs).
  EXPECT_EQ(QDir(tmp.path()).entryList({QStringLiteral("embedding_model*")}, QDir::AllEntries | QDir::Hidden),
            QStringList{"embedding_model.onnx"});
  EXPECT_EQ(QFileInfo(planted).lastModified(), plantedAt);
}

} // namespace
} // namespace corvane
