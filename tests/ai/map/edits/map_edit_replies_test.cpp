// Hand-written replies in the damaged forms models send, one folder each: reply.txt and
// expected.json, which names the reading and holds the edit list it must give (null for none).
#include "ai/map/edits/map_edit_readings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace corvane {
namespace {

using Reading = std::function<std::optional<MapEdits>(const QString&)>;

const std::map<std::string, Reading>& readings() {
  static const std::map<std::string, Reading> byName{
      {"default", readMapEdits},         {"plain", readMapEditsPlain},       {"bareKeys", readMapEditsWithBareKeys},
      {"repaired", readMapEditsRepaired}, {"stripped", readMapEditsStripped},
  };
  return byName;
}

QByteArray fileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  return file.readAll();
}

nlohmann::ordered_json written(const std::optional<MapEdits>& edits) {
  if (!edits) return nullptr;
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const MapEdit& edit : *edits) list.push_back(edit.toJson());
  return list;
}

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
  ASSERT_NE(reading, readings().end()) << "unknown reading in expected.json";
  EXPECT_EQ(written(reading->second(reply)).dump(2), expected.at("edits").dump(2));
}

INSTANTIATE_TEST_SUITE_P(Replies, MapEditReplyCase, testing::ValuesIn(caseNames()),
                         [](const testing::TestParamInfo<std::string>& info) { return info.param; });

TEST(MapEditReplyCases, AreAllFound) { EXPECT_GE(caseNames().size(), 20u); }

// A profile without a choice reads by the default reading; one that names another uses it.
TEST(ProfileReading, FollowsTheProfile) {
  const QString upperCase = QStringLiteral(R"({"summary": ["x"], "MAPEDITS": [{"action": "deleteNode", "nodeId": "n1"}]})");
  EXPECT_TRUE(readMapEditsFor(defaultModelProfile(), upperCase).has_value());
  constexpr ModelFamilyProfile plain(AgentProtocol::toolCalls, ModelFamilyProfile::OutputTokens::longAnswers,
                                     ModelFamilyProfile::Extras::none, MapEditReading::plain);
  EXPECT_FALSE(readMapEditsFor(plain, upperCase).has_value());
  constexpr ModelFamilyProfile stripped(AgentProtocol::toolCalls, ModelFamilyProfile::OutputTokens::longAnswers,
                                        ModelFamilyProfile::Extras::none, MapEditReading::stripped);
  const auto edits = readMapEditsFor(stripped, QStringLiteral(R"({"mapEdits": [{"action": "addChild", "parentId": "r", "text": "a", "nodeId": "c"}]})"));
  ASSERT_TRUE(edits.has_value());
  EXPECT_EQ(edits->at(0).tempId, QStringLiteral("c"));
}

} // namespace
} // namespace corvane
