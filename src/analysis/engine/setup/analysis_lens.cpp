/*
 * Keeps the lenses in one table, built on first use, and looks them up by enumerator or by name.
 */
#include "analysis/engine/setup/analysis_lens.h"

namespace corvane {

const std::vector<LensInfo>& lensTable() {
  // The rows must stay in the order of the enumerators, because lensInfo uses the enumerator's
  // value as the index.
  static const std::vector<LensInfo> table{
      {AnalysisLens::architecture, "Architecture", {"system", "layer", "module", "unit"}, "depends on"},
      {AnalysisLens::features, "Features", {"product", "area", "feature", "behaviour"}, "uses"},
      {AnalysisLens::datamodel, "Data model", {"domain", "aggregate", "entity", "field"}, "references"},
      {AnalysisLens::techstack, "Tech stack", {"stack", "category", "technology", "detail"}, "builds"},
  };
  return table;
}

const LensInfo& lensInfo(AnalysisLens lens) { return lensTable().at(size_t(lens)); }

QString enumName(AnalysisLens lens) {
  switch (lens) {
    case AnalysisLens::architecture: return QStringLiteral("architecture");
    case AnalysisLens::features: return QStringLiteral("features");
    case AnalysisLens::datamodel: return QStringLiteral("datamodel");
    case AnalysisLens::techstack: return QStringLiteral("techstack");
  }
  return {};
}

// Matches the enumerator's name and not the label: " DataModel " finds the data model lens, but
// "Data model", with its inner space, finds none.
std::optional<AnalysisLens> lensByName(const QString& name) {
  const QString wanted = name.trimmed().toLower();
  for (const LensInfo& info : lensTable())
    if (enumName(info.lens) == wanted) return info.lens;
  return std::nullopt;
}

} // namespace corvane
