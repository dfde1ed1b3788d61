// Hand-written replies in the damaged forms models send, one folder each: reply.txt and
// expected.json, which names the reading and holds the edit list it must give (null for none).
#include "ai/map/edits/map_edit_readings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace corvane {
namespace {

// Links the word in a case's expected.json to the reading it runs. "default" selects standard, so
// the word and the enumerator differ there. The map is built once and returned by reference, so
// the find() and end() compared in the test belong to the same map.
const std::map<std::string, MapEditReading>& readings() {
  static const std::map<std::string, MapEditReading> byName{
      {"default", MapEditReading::standard}, {"plain", MapEditReading::plain},       {"bareKeys", MapEditReading::bareKeys},
      {"repaired", MapEditReading::repaired}, {"stripped", MapEditReading::stripped},
  };
  return byName;
}

// A value-returning function can't use ASSERT, so a file that won't open records a failure and
// gives empty bytes. For expected.json the JSON parse then throws, which ends the case as well.
QByteArray fileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

// Keeps "nothing could be read" apart from "read, but no edits": the first becomes null, the
// second [].
nlohmann::ordered_json written(const std::optional<MapEdits>& edits) {
  if (!edits) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MapEdit& edit : *edits) list.push_back(edit.toJson());
  return list;
}

// The folder name also becomes the test's name, so it may hold only letters, digits and
// underscores.
std::vector<std::string> caseNames() {
  std::vector<std::string> names;
  for (const QString& name : QDir(QStringLiteral(CORVANE_REPLIES_DIR)).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
    names.push_back(name.toStdString());
  return names;
}

class MapEditReplyCase : public testing::TestWithParam<std::string> {};

TEST_P(MapEditReplyCase, ReadsTheEditsItMeant) {
  const QString folder = QStringLiteral(CORVANE_REPLIES_DIR "/") + QString::fromStdString(GetParam());
  const QString reply = QString::fromUtf8(fileBytes(folder + QStringLiteral("/reply.txt")));
  const auto expected = nlohmann::ordered_json::parse(fileBytes(folder + QStringLiteral("/expected.json")).toStdString());
  const auto reading = readings().find(expected.at("reading").get<std::string>());
  // Must stop the test here, since the next line dereferences the iterator.
  ASSERT_NE(reading, readings().end()) << "unknown reading in expected.json";
  // Comparing the dumped text makes the order of fields count too, which ordered_json keeps from
  // the file. The indent gives a failure a line-by-line difference.
  EXPECT_EQ(written(readMapEditsAs(reading->second, reply)).dump(2), expected.at("edits").dump(2));
}

INSTANTIATE_TEST_SUITE_P(Replies, MapEditReplyCase, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

// A wrong directory gives an empty list and so a suite without cases, which would not fail by
// itself.
TEST(MapEditReplyCases, AreAllFound) { EXPECT_GE(caseNames().size(), 20u); }

// The default profile, and a profile that makes no choice, read by the default reading; each
// reading can be chosen by name.
TEST(ProfileReading, FollowsTheProfile) {
  constexpr ModelFamilyProfile unlisted(AgentProtocol::textProtocol, ModelFamilyProfile::OutputTokens::agentOnly,
                                        ModelFamilyProfile::Extras::none);
  EXPECT_EQ(mapEditReadingFor(defaultModelProfile()), MapEditReading::standard);
  EXPECT_EQ(mapEditReadingFor(unlisted), MapEditReading::standard);
  // The key's case is what tells the two readings apart: the default one accepts MAPEDITS, plain
  // gives no edits for it.
  const QString upperCase = QStringLiteral(R"({"summary": ["x"], "MAPEDITS": [{"action": "deleteNode", "nodeId": "n1"}]})");
  EXPECT_TRUE(readMapEditsFor(unlisted, upperCase).has_value());
  EXPECT_FALSE(readMapEditsAs(MapEditReading::plain, upperCase).has_value());
  // In this reading the nodeId of an addChild ends up as the new node's tempId.
  const auto edits = readMapEditsAs(MapEditReading::stripped,
                                    QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": "a", "nodeId": "c"}]})"));
  ASSERT_TRUE(edits.has_value());
  EXPECT_EQ(edits->at(0).tempId, QStringLiteral("c"));
}

} // namespace
} // namespace corvane
