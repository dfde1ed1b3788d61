/*
 * Checks the two parts that decide whether an earlier result may stand in for a new request. The
 * stamper reduces a cited file to its size and modification time and later compares those with the
 * disk; findReuse combines such stamps with the earlier runs and the current map to give back a
 * node's children or its leaf reason. The tests work on real files in a fixture project, and the
 * reuse tests start from one shared scene that each case alters in a single respect.
 */
#include "analysis/engine/folder/local_file_system.h"
#include "analysis/engine/run/earlier_runs.h"
#include "analysis/engine/run/evidence_stamper.h"

#include "merge_nodes.h"
#include "project_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace corvane::test {
namespace {

using testing::ProjectFixture;

class StampedProjectTest : public ::testing::Test {
 protected:
  // The file under node_modules really exists, so a missing stamp for it comes from the folder
  // being excluded and not from an absent file.
  StampedProjectTest() {
    project.write("src/a.ts", "export const a = 1;\n");
    project.write("src/b.ts", "export const b = 2;\n");
    project.write("node_modules/lib/index.js", "module.exports = 1;\n");
  }
  // Without an argument the stamper reads the time from the file itself; a test can pass its own
  // source of times instead.
  EvidenceStamper stamperOf(EvidenceStamper::ModifiedTime modified = {}) {
    return EvidenceStamper(openProjectSandbox(project.root(), localFileSystem()), std::move(modified));
  }
  // Qt sets a file time only on an open file, and ReadWrite opens it without cutting its content,
  // so the size stays as it was. Call this after writing, because a write moves the time again.
  void setModified(const QString& path, qint64 ms) {
    QFile file(project.path(path));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromMSecsSinceEpoch(ms), QFileDevice::FileModificationTime));
  }

  ProjectFixture project;
};

TEST_F(StampedProjectTest, OnlyReadableFilesOfTheProjectAreStamped) {
  setModified("src/a.ts", 1'700'000'000'123);
  const EvidenceStamper stamper = stamperOf();
  // The line "export const a = 1;" and its newline make 20 bytes.
  EXPECT_EQ(stamper.stamp("src/a.ts"), (EvidenceStamp{20, 1'700'000'000'123}));
  EXPECT_EQ(stamper.stamp("./src//a.ts"), (EvidenceStamp{20, 1'700'000'000'123}));
  // In turn: a folder, a missing file, an excluded folder, a path above the root, an absolute path
  // and an empty one.
  for (const QString path : {"src", "src/missing.ts", "node_modules/lib/index.js", "../outside.ts", "/etc/hostname", ""})
    EXPECT_FALSE(stamper.stamp(path)) << path.toStdString();
  EXPECT_FALSE(stamperOf([](const QString&) { return std::nullopt; }).stamp("src/a.ts")) << "no time, no stamp";

  // Paths are trimmed before stamping, so the padded entry falls together with the first; blank
  // and missing ones drop out, and six entries leave two stamps.
  const EvidenceStamps all = stamper.stampAll({"src/a.ts", " src/a.ts ", "", "  ", "src/missing.ts", "src/b.ts"});
  EXPECT_EQ(all.keys(), QStringList({"src/a.ts", "src/b.ts"}));
}

TEST_F(StampedProjectTest, FilesAreUnchangedOnlyWithTheSameSizeAndTimeForEveryCitedPath) {
  const EvidenceStamper stamper = stamperOf();
  const EvidenceStamps stored = stamper.stampAll({"src/a.ts", "src/b.ts"});
  ASSERT_EQ(stored.size(), 2);
  EXPECT_TRUE(stamper.unchanged(stored, {"src/a.ts", "", " src/b.ts "})) << "blank paths need no stamp";
  EXPECT_FALSE(stamper.unchanged({}, {})) << "a node with no stamps is always asked";
  EXPECT_FALSE(stamper.unchanged(stored, {"src/a.ts", "src/c.ts"})) << "a cited path without a stamp";

  // Kept so that the time can be put back after each rewrite, which lets size and time be tested
  // apart.
  const qint64 time = stored.value("src/b.ts").modifiedMs;
  project.write("src/b.ts", "export const b = 3;\n");  // same size
  setModified("src/b.ts", time);
  EXPECT_TRUE(stamper.unchanged(stored, {"src/a.ts", "src/b.ts"})) << "only size and time are compared";
  setModified("src/b.ts", time + 1);
  EXPECT_FALSE(stamper.unchanged(stored, {"src/a.ts", "src/b.ts"})) << "a newer time";
  // One digit more makes 21 bytes against the stored 20, while the time is put back to the stored
  // one.
  project.write("src/b.ts", "export const b = 30;\n");
  setModified("src/b.ts", time);
  EXPECT_FALSE(stamper.unchanged(stored, {"src/a.ts", "src/b.ts"})) << "another size";
  // Only src/a.ts is cited here, yet the answer is no: every stored stamp has to match, not just
  // those of the cited paths.
  QFile::remove(project.path("src/b.ts"));
  EXPECT_FALSE(stamper.unchanged(stored, {"src/a.ts"})) << "a stored file gone";
}

// Gives a map node the attributes that mark it as found by the analysis. A node made without them,
// such as "U" in the scene, counts as the user's own and is not offered as a child.
NodeAttributeList analysed(const QString& key, NodeAttributeList more = {}) {
  more.prepend({analysis_attribute::key, key});
  more.append({analysis_attribute::runId, "run-1"});
  return more;
}

// Leaves evidenceStamps empty and droppedChildren untouched, so a node built here is not reusable
// until a test stamps it.
AnalysisRunNode runNode(const QString& key, std::optional<QString> parent, AnalysisNodeStatus status, QStringList evidence = {}) {
  AnalysisRunNode node;
  node.key = key;
  node.parentKey = std::move(parent);
  node.kind = "layer";
  node.title = "Earlier " + key;
  node.detail = "Found earlier";
  node.evidence = std::move(evidence);
  node.status = status;
  return node;
}

// The sheet: the root, "a" citing src/a.ts with its earlier children "a.1" and "a.2" (stale),
// a node "x" the user dragged under "a", and a user's own node. The earlier run expanded "a"
// into "a.1", "a.2" and "a.3", which the user deleted.
struct Scene {
  // The cases reach into these lists by position: nodes[1] is "A" on the map, earlier[1] is the
  // run's "a" and earlier[2] its child "a.1". Adding an entry in front of them would make the
  // cases change the wrong node.
  QList<MapNode> nodes{sheetNode("r", std::nullopt, "Root", analysed("root")), sheetNode("A", "r", "A", analysed("a")),
                       sheetNode("A1", "A", "A one", analysed("a.1")),
                       sheetNode("A2", "A", "A two", analysed("a.2", {{analysis_attribute::stale, "2027-01-01T00:00:00.000Z"}})),
                       sheetNode("X", "A", "X", analysed("x", {{analysis_attribute::role, "service"}, {analysis_attribute::evidence, "[\"src/b.ts\"]"}})),
                       sheetNode("U", "A", "Mine")};
  QList<AnalysisRunNode> earlier{runNode("root", std::nullopt, AnalysisNodeStatus::expanded),
                                 runNode("a", "root", AnalysisNodeStatus::expanded, {"src/a.ts"}),
                                 runNode("a.1", "a", AnalysisNodeStatus::leaf, {"src/a.ts"}),
                                 runNode("a.2", "a", AnalysisNodeStatus::leaf), runNode("a.3", "a", AnalysisNodeStatus::pending)};
  QList<AnalysisRunNode> later;  // a second earlier run, after the first
};

struct ReuseCase {
  const char* name;
  std::function<void(Scene&, const EvidenceStamper&)> change;
  std::optional<QStringList> children;  // none: not reusable
};

TEST_F(StampedProjectTest, ANodeIsReusedOnlyWhenNothingItRestsOnChanged) {
  // Each case asks for the reuse of "a" and starts from a fresh scene. Most of them stamp "a"
  // first, so that the one further change is what decides the result.
  const EvidenceStamper stamper = stamperOf();
  const auto stampA = [](Scene& scene, const EvidenceStamper& s) { scene.earlier[1].evidenceStamps = s.stampAll({"src/a.ts"}); };
  const auto mark = [](Scene& scene, const QString& attribute) { scene.nodes[1].attributes.append({attribute, "2"}); };
  const QList<ReuseCase> cases{
      {"unchanged: its earlier children on the map, then the map's others", stampA, QStringList{"a.1", "x"}},
      {"no stamps (no cited file)", [](Scene&, const EvidenceStamper&) {}, std::nullopt},
      {"a cited file changed",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         // The stored size becomes 21 while the file still has 20 bytes, which looks the same to
         // the stamper as a file edited since.
         scene.earlier[1].evidenceStamps["src/a.ts"].size += 1;
       },
       std::nullopt},
      {"a child's cited file has no stamp",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         // The stamps of "a" cover src/a.ts only. Reuse also hands on the children, so the files
         // they cite must be covered by the parent's stamps too.
         scene.earlier[2].evidence = {"src/b.ts"};
       },
       std::nullopt},
      {"marked truncated on the map",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         mark(scene, analysis_attribute::truncated);
       },
       std::nullopt},
      {"marked incomplete on the map",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         mark(scene, analysis_attribute::incomplete);
       },
       std::nullopt},
      {"children were cut",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         scene.earlier[1].droppedChildren = 1;
       },
       std::nullopt},
      {"not on the map", [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         scene.nodes.removeAt(1);
       },
       std::nullopt},
      {"the first run to settle it gave up, a later one expanded it",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         // Copied before the first run is altered, so the second run holds a stamped, expanded
         // "a". It is still not used: a run that gave up on the node has settled it, and the
         // search ends there.
         scene.later = scene.earlier;
         scene.earlier[1].status = AnalysisNodeStatus::incomplete;
       },
       std::nullopt},
      {"the first run left it pending, a later one expanded it",
       [&](Scene& scene, const EvidenceStamper& s) {
         stampA(scene, s);
         scene.later = scene.earlier;
         scene.earlier[1].status = AnalysisNodeStatus::pending;
         // With its stamps gone the first run has nothing to offer, so the children expected below
         // can come only from the second run. A pending node settles nothing and the search goes
         // on.
         scene.earlier[1].evidenceStamps.clear();
       },
       QStringList{"a.1", "x"}},
  };
  for (const ReuseCase& c : cases) {
    Scene scene;
    c.change(scene, stamper);
    // Has to match the sheet id passed to buildAnalysedTree, and has to be set before the nodes
    // are copied into the document.
    for (MapNode& node : scene.nodes) node.sheetId = "s";
    MapDocument document = MapDocument::empty("m");
    document.nodes = scene.nodes;
    const AnalysedTree tree = buildAnalysedTree(scene.nodes, lensInfo(AnalysisLens::architecture), "r", "s");
    QList<AnalysisRunSnapshot> runs{{AnalysisRun{.id = "run-1"}, scene.earlier}};
    if (!scene.later.isEmpty()) runs.append({AnalysisRun{.id = "run-0"}, scene.later});
    const std::optional<FoundReuse> found = findReuse("a", document, tree, EarlierRuns(runs), stamper);
    ASSERT_EQ(found.has_value(), c.children.has_value()) << c.name;
    if (!found) continue;
    QStringList keys;
    for (const ProposedChild& child : found->match.children) keys << child.key;
    EXPECT_EQ(keys, *c.children) << c.name;
    EXPECT_FALSE(found->match.leafReason) << c.name;
    // "a.2" is stale and "a.3" is no longer on the map, so neither comes back; "x" was not in the
    // earlier run but sits under "a" now. Each key is paired with the id of its map node.
    EXPECT_EQ(found->childNodeIds, (QList<std::pair<QString, QString>>{{"a.1", "A1"}, {"x", "X"}})) << c.name;
    EXPECT_EQ(found->match.children.front(), (ProposedChild{"a.1", "layer", "Earlier a.1", "Found earlier", {"src/a.ts"}}))
        << "an earlier child comes back as the earlier run found it";
    EXPECT_EQ(found->match.children.back(), (ProposedChild{"x", "service", "X", "", {"src/b.ts"}}))
        << "the map's own child comes as the map holds it";
  }
}

TEST_F(StampedProjectTest, AnEarlierLeafIsReusedWithItsReasonAndNoChildren) {
  const EvidenceStamper stamper = stamperOf();
  Scene scene;
  for (MapNode& node : scene.nodes) node.sheetId = "s";
  // A leaf needs stamps of its own; those of its parent "a" are not set here and play no part.
  scene.earlier[2].evidenceStamps = stamper.stampAll({"src/a.ts"});
  scene.earlier[2].leafReason = "Nothing below.";
  MapDocument document = MapDocument::empty("m");
  document.nodes = scene.nodes;
  const AnalysedTree tree = buildAnalysedTree(scene.nodes, lensInfo(AnalysisLens::architecture), "r", "s");
  const std::optional<FoundReuse> found =
      findReuse("a.1", document, tree, EarlierRuns({{AnalysisRun{.id = "run-1"}, scene.earlier}}), stamper);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->match.leafReason, "Nothing below.");
  EXPECT_TRUE(found->match.children.empty());
  EXPECT_EQ(found->match.stamps, scene.earlier[2].evidenceStamps);
}

} // namespace
} // namespace corvane::test
