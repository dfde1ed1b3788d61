// Article data as it comes from the service or the cache folder: the first byte picks the reader
// (a downloaded file, the ".store-index", a descriptor with an index, a paper record) and, for a
// downloaded file, whether its name is packed and checked.
#include "articles/corpus/article_corpus.h"
#include "articles/corpus/decode_and_verify.h"
#include "articles/corpus/paper_record.h"
#include "articles/corpus/store_index.h"
#include "articles/store/corpus_exception.h"

#include <cstddef>
#include <cstdint>

namespace {

nlohmann::json parsedOrNull(const QByteArray& bytes) {
  try {
    return corvane::decodeAndVerify(QStringLiteral("f.json"), bytes, false, 1 << 20);
  } catch (const corvane::CorpusException&) {
    return nullptr;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
  try {
    switch (data[0] % 4) {
      case 0: {
        const bool packed = data[0] & 4;
        const QString name = QStringLiteral("papers/x.0123456789ab.json") + (packed ? QStringLiteral(".gz") : QString());
        (void)corvane::decodeAndVerify(name, bytes, data[0] & 8, 1 << 20);
        break;
      }
      case 1:
        (void)corvane::parseStoreIndex(bytes);
        (void)corvane::isStorableName(QString::fromUtf8(bytes));
        break;
      case 2: {
        const nlohmann::json value = parsedOrNull(bytes);
        const corvane::DescriptorNames names = corvane::checkDescriptor(value);
        corvane::checkDatasetIndex(value, names.version);
        break;
      }
      case 3: {
        const nlohmann::json value = parsedOrNull(bytes);
        const nlohmann::json empty = nlohmann::json::object();
        const corvane::PaperRecord record =
            corvane::paperRecordFrom(value, value.is_object() && value.contains("text") ? value["text"] : empty);
        (void)corvane::paperSummary(record, std::nullopt, nullptr);
        (void)corvane::parseNovelty(value);
        (void)corvane::paperShardKey(record.id);
        break;
      }
    }
  } catch (const corvane::CorpusException&) {
  }
  return 0;
}
