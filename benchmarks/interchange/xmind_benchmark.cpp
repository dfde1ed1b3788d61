// XmindImporter::readDocument of workbooks of 1,000 to 100,000 topics in each content form,
// beside the floor of inflating the same entry with libzip and parsing it bare (nlohmann for
// JSON, a QXmlStreamReader pass for XML); and a JSON topic with 1,000 to 100,000 keys beside
// the same floor. "topics" counts the topics read per second.
#include "interchange/xmind/xmind_importer.h"
#include "zip_writer.h"

#include <QXmlStreamReader>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <zip.h>

namespace corvane {
namespace {

// A tree four wide: each topic with a marker, a label and, one in ten, a note; one relationship
// per twenty topics, pointing back at the topic's parent.
QByteArray jsonWorkbook(int topics) {
  std::vector<QByteArray> parts(topics);
  // Topics are built from the last index down because the children of topic i are 4i+1 to 4i+4,
  // all higher than i, so their text is finished before the parent embeds it. With 7 topics, topic
  // 1 takes in 5 and 6, and topic 0 then takes in 1 to 4.
  for (int i = topics - 1; i >= 0; --i) {
    QByteArray topic = "{\"id\":\"t" + QByteArray::number(i) + "\",\"title\":\"Topic number " + QByteArray::number(i) +
                       " with a title of ordinary length\",\"markers\":[{\"markerId\":\"priority-1\"}],\"labels\":[\"l\"]";
    if (i % 10 == 0) topic += ",\"notes\":{\"plain\":{\"content\":\"A note of a few words\"}}";
    QByteArray children;
    for (int c = 4 * i + 1; c <= 4 * i + 4 && c < topics; ++c) {
      if (!children.isEmpty()) children += ',';
      children += parts[c];
      // Once copied into the parent the part is not needed again; clearing it keeps a topic's text
      // from staying in memory once for every ancestor.
      parts[c].clear();
    }
    if (!children.isEmpty()) topic += ",\"children\":{\"attached\":[" + children + "]}";
    // The closing brace comes last so that the optional notes and children land inside the topic's
    // object.
    parts[i] = topic + '}';
  }
  QByteArray relations;
  // Starting at 20 keeps the root, which has no parent, from being an end1; with 20 topics or
  // fewer the list stays empty. The parent of i is (i - 1) / 4, so topic 20 points at 4 and topic
  // 40 at 9.
  for (int i = 20; i < topics; i += 20) {
    if (!relations.isEmpty()) relations += ',';
    relations += "{\"end1\":\"t" + QByteArray::number(i) + "\",\"end2\":\"t" + QByteArray::number((i - 1) / 4) + "\"}";
  }
  // By now parts[0] holds the whole tree, so topics must be at least 1.
  return "[{\"id\":\"s\",\"rootTopic\":" + parts[0] + ",\"relationships\":[" + relations + "]}]";
}

// Builds the same tree, titles, markers, labels, notes and relationships as jsonWorkbook, from the
// leaves up in the same way, so the times of the two forms can be compared topic for topic.
QByteArray xmlWorkbook(int topics) {
  std::vector<QByteArray> parts(topics);
  for (int i = topics - 1; i >= 0; --i) {
    QByteArray topic = "<topic id=\"t" + QByteArray::number(i) + "\"><title>Topic number " + QByteArray::number(i) +
                       " with a title of ordinary length</title><marker-refs><marker-ref marker-id=\"priority-1\"/>"
                       "</marker-refs><labels><label>l</label></labels>";
    if (i % 10 == 0) topic += "<notes><html><xhtml:p>A note of a few words</xhtml:p></html></notes>";
    QByteArray children;
    for (int c = 4 * i + 1; c <= 4 * i + 4 && c < topics; ++c) {
      children += parts[c];
      parts[c].clear();
    }
    if (!children.isEmpty()) topic += "<children><topics type=\"attached\">" + children + "</topics></children>";
    parts[i] = topic + "</topic>";
  }
  QByteArray relations;
  for (int i = 20; i < topics; i += 20) {
    relations += "<relationship end1=\"t" + QByteArray::number(i) + "\" end2=\"t" + QByteArray::number((i - 1) / 4) + "\"/>";
  }
  // The xhtml prefix has to be declared here because the notes use it; QXmlStreamReader resolves
  // namespaces and would stop with an error at an undeclared prefix.
  return "<xmap-content xmlns=\"urn:xmind:xmap:xmlns:content:2.0\" xmlns:xhtml=\"http://www.w3.org/1999/xhtml\">"
         "<sheet id=\"s\">" + parts[0] + "<relationships>" + relations + "</relationships></sheet></xmap-content>";
}

// One root topic with `keys` members beside its title.
QByteArray wideJsonWorkbook(int keys) {
  // The object stays open while the keys are added; of the two braces in the return line, the
  // first closes the topic and the second the sheet. With 2 keys the topic holds title, key0 with
  // 0 and key1 with 1.
  QByteArray topic = "{\"title\":\"Root\"";
  for (int i = 0; i < keys; ++i) topic += ",\"key" + QByteArray::number(i) + "\":" + QByteArray::number(i);
  return "[{\"rootTopic\":" + topic + "}}]";
}

// The floor: the entry inflated by libzip in one read, without any cap.
QByteArray inflate(const QByteArray& archive, const char* name) {
  zip_error_t error;
  zip_error_init(&error);
  // The 0 leaves the buffer with its owner: libzip reads the caller's bytes in place and does not
  // free them, so archive must outlive the opened zip.
  zip_source_t* source = zip_source_buffer_create(archive.constData(), archive.size(), 0, &error);
  zip* opened = zip_open_from_source(source, ZIP_RDONLY, &error);
  zip_stat_t stat;
  // The entry's uncompressed size lets the buffer be allocated once at full length, and leaving it
  // uninitialized saves a zero fill that zip_fread would overwrite.
  zip_stat(opened, name, 0, &stat);
  QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
  zip_file_t* file = zip_fopen(opened, name, 0);
  zip_fread(file, bytes.data(), stat.size);
  zip_fclose(file);
  // Nothing was changed, so the archive is discarded rather than closed with a write; this also
  // releases the source, which the opened archive took over.
  zip_discard(opened);
  zip_error_fini(&error);
  return bytes;
}

// Times readDocument alone: the caller has zipped the workbook before the loop starts, and one
// importer serves every iteration.
void readWorkbook(benchmark::State& state, const QByteArray& archive, int topics) {
  const XmindImporter importer;
  for (auto _ : state) benchmark::DoNotOptimize(importer.readDocument(archive, QStringLiteral("bench.xmind")));
  // This counter kind multiplies the value by the iterations and divides by the elapsed time:
  // 1,000 topics read in 10 ms show as 100,000 per second.
  state.counters["topics"] = benchmark::Counter(topics, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadJsonWorkbook(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  readWorkbook(state, test::writeZip({{"content.json", jsonWorkbook(topics)}}), topics);
}

// Zipping stays outside the loop while inflating is inside it, since readDocument starts from the
// zipped bytes too. The counter is left to the callers, because one counts topics and the other
// keys.
void floorJson(benchmark::State& state, const QByteArray& content) {
  const QByteArray archive = test::writeZip({{"content.json", content}});
  for (auto _ : state) {
    const QByteArray bytes = inflate(archive, "content.json");
    // The parsed value is a temporary, so freeing its tree is timed along with building it.
    benchmark::DoNotOptimize(nlohmann::json::parse(bytes.constData(), bytes.constData() + bytes.size()));
  }
}

void BM_FloorJsonWorkbook(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  floorJson(state, jsonWorkbook(topics));
  state.counters["topics"] = benchmark::Counter(topics, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadXmlWorkbook(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  readWorkbook(state, test::writeZip({{"content.xml", xmlWorkbook(topics)}}), topics);
}

void BM_FloorXmlWorkbook(benchmark::State& state) {
  const int topics = static_cast<int>(state.range(0));
  const QByteArray archive = test::writeZip({{"content.xml", xmlWorkbook(topics)}});
  for (auto _ : state) {
    QXmlStreamReader reader(inflate(archive, "content.xml"));
    qint64 tokens = 0;
    // atEnd also turns true after a parse error, so the loop ends on malformed input as well.
    while (!reader.atEnd()) {
      reader.readNext();
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.counters["topics"] = benchmark::Counter(topics, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_ReadWideJsonTopic(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  // The workbook has one topic however many keys it holds, so "topics" here is the rate of whole
  // files and "keys" shows how the cost grows with the width.
  readWorkbook(state, test::writeZip({{"content.json", wideJsonWorkbook(keys)}}), 1);
  state.counters["keys"] = benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FloorWideJsonTopic(benchmark::State& state) {
  const int keys = static_cast<int>(state.range(0));
  floorJson(state, wideJsonWorkbook(keys));
  state.counters["keys"] = benchmark::Counter(keys, benchmark::Counter::kIsIterationInvariantRate);
}

// A multiplier of 10 over this range gives three runs: 1,000, 10,000 and 100,000.
BENCHMARK(BM_ReadJsonWorkbook)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorJsonWorkbook)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadXmlWorkbook)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorXmlWorkbook)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadWideJsonTopic)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWideJsonTopic)->RangeMultiplier(10)->Range(1'000, 100'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
