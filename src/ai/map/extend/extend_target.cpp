/*
 * Builds the target of an extend run and answers by its kind how the run is named and registered.
 * The two factories set node exactly when the kind is node, a rule the accessors rely on.
 */
#include "ai/map/extend/extend_target.h"

#include "ai/providers/ai_errors.h"

namespace corvane {

ExtendTarget ExtendTarget::wholeMap(MapDocument map, QString sheetId) {
  return {ExtendKind::map, std::move(map), std::move(sheetId), std::nullopt, {}};
}

ExtendTarget ExtendTarget::oneNode(MapNode node, QList<MapNode> sheetNodes, MapDocument map, QString sheetId) {
  // The values follow the order of the struct's fields, which differs from that of the parameters.
  return {ExtendKind::node, std::move(map), std::move(sheetId), std::move(node), std::move(sheetNodes)};
}

// For a node target this dereferences node without a check.
QString ExtendTarget::subject() const { return kind == ExtendKind::map ? map.title : node->text; }

QString ExtendTarget::title() const {
  return kind == ExtendKind::map ? QStringLiteral("Extend map with AI") : QStringLiteral("Extend with AI");
}

AiFeature ExtendTarget::feature() const { return kind == ExtendKind::map ? AiFeature::mapExtend : AiFeature::nodeExtend; }

AiActivityKind ExtendTarget::jobKind() const {
  return kind == ExtendKind::map ? AiActivityKind::mapExtend : AiActivityKind::nodeExtend;
}

QString ExtendTarget::busyAction() const {
  return kind == ExtendKind::map ? QStringLiteral("extend the map") : QStringLiteral("extend this node");
}

QString ExtendTarget::batchLabel(int applied) const {
  const QString start = kind == ExtendKind::map ? QStringLiteral("Extend map \"") : QStringLiteral("Extend \"");
  // A map titled Bees gives Extend map "Bees" with AI, followed by the counted changes in
  // brackets.
  return start + subject() + QStringLiteral("\" with AI (") + countedNoun(applied, "change") + u')';
}

} // namespace corvane
