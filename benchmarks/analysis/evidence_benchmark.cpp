// Reading the cited files of a received node that lists 100,000 distinct paths (each also
// repeated once), beside a floor measured in the same run: parsing the same JSON list alone.
#include "view/canvas/analysis_marks.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <benchmark/benchmark.h>

namespace corvane {
namespace {

constexpr int kPaths = 100'000;

const MapNode& citingNode() {
  static const MapNode node = [] {
    QJsonArray paths;
    for (int i = 0; i < kPaths; ++i) paths.append(QStringLiteral("pkg%1/src/module_%2.go").arg(i / 100).arg(i));
    for (int i = 0; i < kPaths; i += 10) paths.append(QStringLiteral("pkg%1/src/module_%2.go").arg(i / 100).arg(i));
    MapNode cited;
    cited.id = QStringLiteral("n");
    cited.attributes = {{analysis_attribute::evidence,
                         QString::fromUtf8(QJsonDocument(paths).toJson(QJsonDocument::Compact))}};
    return cited;
  }();
  return node;
}

void BM_ParseEvidenceJsonFloor(benchmark::State& state) {
  const QString text = *citingNode().attributeValue(analysis_attribute::evidence);
  for (auto _ : state) {
    const QJsonDocument json = QJsonDocument::fromJson(text.toUtf8());
    qsizetype characters = 0;
    for (const QJsonValue& entry : json.array()) characters += entry.toString().size();
    benchmark::DoNotOptimize(characters);
  }
}
BENCHMARK(BM_ParseEvidenceJsonFloor)->Unit(benchmark::kMillisecond);

void BM_EvidenceOf(benchmark::State& state) {
  const MapNode& node = citingNode();
  for (auto _ : state) {
    const QStringList paths = evidenceOf(node);
    if (paths.size() != kPaths) state.SkipWithError("wrong count");
    benchmark::DoNotOptimize(paths);
  }
}
BENCHMARK(BM_EvidenceOf)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace corvane
