/*
 * Turns the JSON nodes a model proposes into child records, or into a list of problems it can
 * correct. Each item is first read leniently into text, then held to the rules on key, kind, title
 * and evidence, and checking goes on after a problem so that one answer can report many.
 * Acceptance is all or nothing: a single problem leaves the accepted list empty.
 */
#include "analysis/engine/tools/proposed_children.h"

#include "analysis/engine/tools/map_rules.h"

#include <algorithm>

namespace corvane {
namespace {

// The number is also written out in the tooMany message and in the description of map_add_nodes;
// change them together.
constexpr int kMaxChildren = 12;
// Counted in UTF-16 units, and repeated in the badTitle message.
constexpr int kMaxTitleChars = 80;

// The trimmed text form of a value: a string as it is, anything else as its JSON text.
QString textForm(const nlohmann::json& item, const char* name) {
  const auto found = item.find(name);
  // Missing and null both give empty text. The validator then fills in the kind, refuses the key
  // or title, and lets an empty detail pass.
  if (found == item.end() || found->is_null()) return {};
  if (found->is_string()) return QString::fromStdString(found->get<std::string>()).trimmed();
  return QString::fromStdString(found->dump()).trimmed();
}

QStringList evidenceOf(const nlohmann::json& item) {
  QStringList evidence;
  const auto found = item.find("evidence");
  // Evidence that is not a list counts as none, which is a problem only for a node of the last
  // kind.
  if (found == item.end() || !found->is_array()) return evidence;
  for (const auto& value : *found) {
    if (value.is_null()) continue;
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
    // Stored without line numbers, so "src/a.cpp:3-9" is kept as "src/a.cpp" and can match a shown
    // path. Entries with nothing left are dropped.
    if (auto path = normaliseEvidencePath(text)) evidence << *path;
  }
  return evidence;
}

QString quoted(const QString& text) { return u'"' + text + u'"'; }

} // namespace

QString childKindAt(const LensInfo& lens, int level) {
  // The lens must have at least one kind, or the clamp below has no valid range. With four kinds,
  // level 1 gives index 2, level 3 stays at 3 and level -1 gives 0.
  const int last = static_cast<int>(lens.levelKinds.size()) - 1;
  return lens.levelKinds.at(std::clamp(level + 1, 0, last));
}

ChildrenCheck validateProposedChildren(const nlohmann::json& nodes, const LensInfo& lens, const ExpansionTarget& target,
                                       const QSet<QString>& knownKeys, const QSet<QString>& shownPaths) {
  ChildrenCheck check;
  if (!nodes.is_array() || nodes.empty()) {
    check.problems << QStringLiteral("\"nodes\" must be a non-empty list of nodes.");
    return check;
  }
  // Does not return, so the problems of the single nodes are reported along with the count.
  if (nodes.size() > kMaxChildren)
    check.problems << QStringLiteral("tooMany: %1 nodes; send at most 12.").arg(nodes.size());
  const int lastLevel = static_cast<int>(lens.levelKinds.size()) - 1;
  // With four kinds, a target at level 3 stops here. The assignment drops a tooMany problem on
  // purpose of the message: sending fewer nodes would not help.
  if (target.level + 1 > lastLevel) {
    check.problems = {QStringLiteral("invalidKind: a ") + target.kind + QStringLiteral(" has no children; call map_declare_leaf.")};
    return check;
  }
  const QString expected = lens.levelKinds.at(target.level + 1);
  const QString lastKind = lens.levelKinds.at(lastLevel);
  QSet<QString> usedKeys;
  std::vector<ProposedChild> children;
  int number = 0;
  for (const auto& item : nodes) {
    // Counted from 1 and before the object check, so "node 3" is the third item sent even when an
    // earlier one was skipped.
    const QString node = QStringLiteral("node %1").arg(++number);
    if (!item.is_object()) {
      check.problems << node + QStringLiteral(": not an object.");
      continue;
    }
    ProposedChild child{textForm(item, "key"), textForm(item, "kind"), textForm(item, "title"), textForm(item, "detail"),
                        evidenceOf(item)};
    // Must precede the kind checks, which would otherwise refuse a node that left its kind out.
    if (child.kind.isEmpty()) child.kind = expected;
    if (!isAnalysisKey(child.key))
      check.problems << QStringLiteral("badKey: ") + node + QStringLiteral(" has key ") + quoted(child.key) +
                            QStringLiteral("; use lower-case dotted words such as \"layer.storage.sessions\".");
    else if (knownKeys.contains(child.key) || usedKeys.contains(child.key))
      check.problems << QStringLiteral("duplicateKey: ") + node + QStringLiteral(" reuses the key ") + quoted(child.key) +
                            QStringLiteral("; every key must be new.");
    // Added after the check, so the first node with a key passes and a second one with the same
    // key is the duplicate.
    usedKeys.insert(child.key);
    if (child.kind != expected)
      check.problems << QStringLiteral("invalidKind: ") + node + QStringLiteral(" has kind ") + quoted(child.kind) +
                            QStringLiteral("; children of a ") + target.kind + QStringLiteral(" are ") + quoted(expected) + u'.';
    const qsizetype titleChars = child.title.size();
    // The length is part of this test so that a title gets one problem at most: a path of 90
    // characters is reported as badTitle, not as titleIsPath.
    if (titleChars >= 1 && titleChars <= kMaxTitleChars && looksLikePath(child.title))
      check.problems << QStringLiteral("titleIsPath: ") + node + QStringLiteral(" is titled ") + quoted(child.title) +
                            QStringLiteral(", a file, folder or dotted name. Name the thing in the project's own words and put "
                                           "the file in \"evidence\".");
    else if (titleChars < 1 || titleChars > kMaxTitleChars)
      check.problems << QStringLiteral("badTitle: ") + node + QStringLiteral(" needs a title of 1 to 80 characters.");
    // Goes by the kind the node claims, so one that wrongly claims the last kind can get both
    // invalidKind and noEvidence.
    if (child.kind == lastKind && child.evidence.isEmpty())
      check.problems << QStringLiteral("noEvidence: ") + node + QStringLiteral(" is a ") + lastKind +
                            QStringLiteral(" and must cite at least one file in \"evidence\".");
    // An exact, case-sensitive match. A path cited twice is reported twice.
    for (const QString& path : child.evidence)
      if (!shownPaths.contains(path))
        check.problems << QStringLiteral("unknownEvidence: ") + node + QStringLiteral(" cites ") + quoted(path) +
                              QStringLiteral(", which no tool has shown you. Cite only files you listed, searched or read.");
    children.push_back(std::move(child));
  }
  if (check.problems.isEmpty()) check.accepted = std::move(children);
  return check;
}

} // namespace corvane
