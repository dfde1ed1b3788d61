/*
 * Words the depth choice for a lens, whose list of level kinds may end before the chosen depth
 * does. Two depths are equivalent when `maxLevelForDepth` gives both the same deepest level, and
 * the other texts build on that comparison. The overloads taking an `AnalysisLens` look up its
 * `LensInfo` and forward to the ones that do the work.
 */
#include "analysis/runs/setup/depth_texts.h"

#include "analysis/runs/actions/run_limits.h"

namespace corvane {
namespace {

// Levels are indexes into `levelKinds` starting at 0, so four kinds end at level 3.
qsizetype lastLevelOf(const LensInfo& lens) { return lens.levelKinds.size() - 1; }

} // namespace

QString depthRowCaption() { return QStringLiteral("Depth"); }

AnalysisDepth effectiveDepth(AnalysisDepth depth, AnalysisLens lens) { return effectiveDepth(depth, lensInfo(lens)); }

AnalysisDepth effectiveDepth(AnalysisDepth depth, const LensInfo& lens) {
  // The first depth in `kAnalysisDepths` with the same reach wins, so the order of that list
  // decides the result.
  const std::int64_t reach = maxLevelForDepth(depth, lens);
  for (const AnalysisDepth candidate : kAnalysisDepths)
    if (maxLevelForDepth(candidate, lens) == reach) return candidate;
  return depth;
}

bool depthHasShallowerEquivalent(AnalysisDepth depth, AnalysisLens lens) {
  return depthHasShallowerEquivalent(depth, lensInfo(lens));
}

bool depthHasShallowerEquivalent(AnalysisDepth depth, const LensInfo& lens) {
  const std::int64_t reach = maxLevelForDepth(depth, lens);
  for (const AnalysisDepth candidate : kAnalysisDepths)
    if (depthLevels(candidate) < depthLevels(depth) && maxLevelForDepth(candidate, lens) == reach) return true;
  return false;
}

QString depthMeaning(AnalysisDepth depth, AnalysisLens lens) { return depthMeaning(depth, lensInfo(lens)); }

QString depthMeaning(AnalysisDepth depth, const LensInfo& lens) {
  const std::int64_t reach = maxLevelForDepth(depth, lens);
  QStringList kinds;
  // Starts at 1, leaving the kind at level 0 out of the text.
  for (std::int64_t level = 1; level <= reach; ++level) kinds << pluralKind(lens.levelKinds.at(level));
  QString meaning = depthLabel(depth) + QStringLiteral(": ") + joinWithAnd(kinds);
  if (reach == lastLevelOf(lens)) meaning += QStringLiteral(" \u2014 the finest level of this lens");
  return meaning + QStringLiteral(".");
}

std::optional<QString> depthLimitNote(AnalysisDepth depth, AnalysisLens lens) { return depthLimitNote(depth, lensInfo(lens)); }

std::optional<QString> depthLimitNote(AnalysisDepth depth, const LensInfo& lens) {
  if (!depthHasShallowerEquivalent(depth, lens)) return std::nullopt;
  return depthLabel(depth) + QStringLiteral(" goes no further than ") + depthLabel(effectiveDepth(depth, lens)) +
         QStringLiteral(" here: the ") + lens.label + QStringLiteral(" lens ends at ") +
         pluralKind(lens.levelKinds.last()) + QStringLiteral(".");
}

QString pluralKind(const QString& kind) {
  // "library" loses its last letter and becomes "libraries"; "module" becomes "modules".
  if (kind.endsWith(u'y')) return kind.chopped(1) + QStringLiteral("ies");
  return kind + u's';
}

QString joinWithAnd(const QStringList& texts) {
  // `value(0)` yields an empty string for an empty list, where `first()` would need an element.
  // Three texts become "a, b and c".
  if (texts.size() <= 1) return texts.value(0);
  return texts.mid(0, texts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + texts.last();
}

} // namespace corvane
