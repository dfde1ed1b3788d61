/*
 * Decides whether a node offers the action, from the callbacks held by the registry and the node's
 * own analysis key. The checks that hide the offer come first, so the busy notice is asked for
 * only when everything else is in place.
 */
#include "editor/screen/extend_from_code_offer.h"

#include "view/canvas/analysis_marks.h"

namespace corvane {

std::optional<QString> ExtendFromCodeRegistry::analysisProjectFolder(const QString& mapId) const {
  if (!projectFolder_) return std::nullopt;
  return projectFolder_(mapId);
}

std::optional<AiJobBlocker> ExtendFromCodeRegistry::modelBusyNotice(AiActivityKind wanted,
                                                                    const QString& description) const {
  // Without a registered callback the model counts as free, and calling the empty std::function
  // would throw.
  if (!busyNotice_) return std::nullopt;
  return busyNotice_(wanted, description);
}

ExtendFromCodeOffer extendFromCodeOffer(const ExtendFromCodeRegistry& registry, const QString& mapId,
                                        const MapNode& node) {
  if (!registry.opener()) return ExtendFromCodeOffer::hidden();
  if (!analysisKeyOf(node)) return ExtendFromCodeOffer::hidden();
  const auto folder = registry.analysisProjectFolder(mapId);
  // A folder of nothing but spaces counts as unknown.
  if (!folder || folder->trimmed().isEmpty()) return ExtendFromCodeOffer::hidden();
  if (const auto blocker = registry.modelBusyNotice(AiActivityKind::analysis, QStringLiteral("extend from code")))
    return ExtendFromCodeOffer::busy(blocker->text);
  return ExtendFromCodeOffer::ready();
}

} // namespace corvane
