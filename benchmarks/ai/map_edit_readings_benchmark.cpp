// The five readings of a model's map-edit reply, end to end from the reply text to the edit
// list, on well-formed, damaged and hostile replies of 100,000 and 900,000 characters (below the
// reply limit), beside a floor: one bare ordered_json parse of a well-formed reply of the same
// size. The floor is what reading any reply at all costs.
#include "ai/map/edits/map_edit_readings.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace corvane {

const char kBuildLogLevel[] = "warn";

namespace {

using Reading = std::optional<MapEdits> (*)(const QString&);

// The registration lambda at the end of the file reads this table during static initialisation, so
// the table has to stay above it in the same file. The first member becomes part of the
// benchmark's name.
const std::vector<std::pair<const char*, Reading>> kReadings{
    {"default", readMapEdits},         {"plain", readMapEditsPlain},       {"bareKeys", readMapEditsWithBareKeys},
    {"repaired", readMapEditsRepaired}, {"stripped", readMapEditsStripped},
};

// Adds whole pieces while the tail still fits, so the text can end short of `size`. With a head of
// 10, a piece of 30, a tail of 20 and a size of 100, two pieces fit and the result has 90
// characters. The final cut matters only when head and tail alone exceed `size`. An empty `piece`
// would keep the loop running forever once head and tail fit.
QString filled(const QString& head, const QString& piece, const QString& tail, int size) {
  QString text = head;
  text.reserve(size);
  while (text.size() + piece.size() + tail.size() <= size) text += piece;
  text += tail;
  return text.left(size);
}

QString wellFormed(int size) {
  // Each piece ends in a comma, so the tail must bring one last element before it closes the list;
  // otherwise the floor's parse would throw.
  return filled(QStringLiteral(R"({"mapEdits": [)"),
                QStringLiteral(R"({"action": "addChild", "parentId": "a1b2c3d4", "text": "A child with a few words", "tempId": "t1"}, )"),
                QStringLiteral(R"({"action": "deleteNode", "nodeId": "n1"}]})"), size);
}

// Prose around a fence whose list was cut short, comments, a snake-case action and bare ids.
QString damaged(int size) {
  // The piece also lacks the comma between "text" and "tempId", and the tail stops inside a key
  // with the fence still open.
  return filled(QStringLiteral("Here are my edits.\n```json\n{\"mapEdits\": [ // new children\n"),
                QStringLiteral(R"({"action": "addChild", "parentId": a1b2c3d4, "text": "A child"
 "tempId": "t1"}, {"action": "1. add_note", "target_id": "n1", "content": "a note"}, )"),
                QStringLiteral(R"({"action": "addChild", "parentId": "r", "te)"), size);
}

// Only whole pieces are kept: six characters repeated to 100 give 96.
QString repeatedTo(const QString& piece, int size) { return filled({}, piece, {}, size); }

// The number taken off `size` makes room for the fixed opening. In deepBlock that opening has 13
// characters, so a reply of 100,000 holds 99,987 brackets.
std::vector<std::pair<const char*, std::function<QString(int)>>> replyKinds() {
  return {
      {"wellFormed", wellFormed},
      {"damaged", damaged},
      {"deepBlock", [](int size) { return QStringLiteral(R"({"mapEdits": )") + repeatedTo(QStringLiteral("["), size - 13); }},
      {"deepActionValue",
       [](int size) { return QStringLiteral(R"({"mapEdits": [{"action": )") + repeatedTo(QStringLiteral("{\"a\":["), size - 26); }},
      {"manyEditsKeys", [](int size) { return QStringLiteral("{") + repeatedTo(QStringLiteral(R"("mapEdits": {"x": 1}, )"), size - 1); }},
      {"manyOpenEditsObjects", [](int size) { return repeatedTo(QStringLiteral(R"({"mapEdits": ["x", )"), size); }},
      {"unclosedString",
       [](int size) { return QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": ")") + repeatedTo(QStringLiteral("{[\\\" "), size - 62); }},
      {"brokenElements", [](int size) { return QStringLiteral(R"({"mapEdits": [)") + repeatedTo(QStringLiteral(R"({"action": "moveNode"}, {"nodeId": 1}, )"), size - 14); }},
      {"unclosedThinkTags", [](int size) { return repeatedTo(QStringLiteral("<think> {\"mapEdits\": ["), size); }},
      {"nulAndSurrogates", [](int size) {
         // The high surrogate goes in as a raw character and the low one as a six-character JSON
         // escape, so the two are not a pair in the reply text itself.
         QString piece = QStringLiteral(R"({"action": "addChild", "parentId": "r", "text": "a)");
         piece += QChar(0);
         piece += QChar(0xD800);
         piece += QStringLiteral(R"(\udc00"}, )");
         return QStringLiteral(R"({"mapEdits": [)") + repeatedTo(piece, size - 14);
       }},
  };
}

// Counts UTF-16 units as bytes, which for ASCII replies matches the UTF-8 count in `bareParse`, so
// the two rates compare directly.
void readReply(benchmark::State& state, Reading read, const QString& reply) {
  for (auto _ : state) benchmark::DoNotOptimize(read(reply));
  state.SetBytesProcessed(state.iterations() * reply.size());
}

// Takes UTF-8 made beforehand, so the conversion from QString is not timed.
void bareParse(benchmark::State& state, const std::string& reply) {
  for (auto _ : state) benchmark::DoNotOptimize(nlohmann::ordered_json::parse(reply));
  state.SetBytesProcessed(state.iterations() * qint64(reply.size()));
}

// Runs before main and registers 102 benchmarks: for each of two sizes, one floor and ten kinds of
// reply under five readings, with names such as BM_Read/plain/damaged/100000. Each reply is built
// once and shared by its five readings.
const bool registered = [] {
  for (const int size : {100'000, 900'000}) {
    const std::string floor = wellFormed(size).toStdString();
    benchmark::RegisterBenchmark(("BM_Floor_BareParse/" + std::to_string(size)).c_str(), bareParse, floor)->Unit(benchmark::kMillisecond);
    for (const auto& [kind, make] : replyKinds()) {
      const QString reply = make(size);
      for (const auto& [name, read] : kReadings)
        benchmark::RegisterBenchmark((std::string("BM_Read/") + name + "/" + kind + "/" + std::to_string(size)).c_str(), readReply, read, reply)
            ->Unit(benchmark::kMillisecond);
    }
  }
  return true;
}();

} // namespace
} // namespace corvane
