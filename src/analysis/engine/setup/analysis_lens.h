#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace corvane {

// The angle an analysis takes on a codebase; each names the kinds of its four levels.
enum class AnalysisLens { architecture, features, datamodel, techstack };
QString enumName(AnalysisLens lens);

struct LensInfo {
  AnalysisLens lens;
  QString label;
  QStringList levelKinds;  // levels 0 to 3
  QString relationVerb;
};

const std::vector<LensInfo>& lensTable();
const LensInfo& lensInfo(AnalysisLens lens);
// The lens whose name is the trimmed, lower-cased text.
std::optional<AnalysisLens> lensByName(const QString& name);

} // namespace corvane
