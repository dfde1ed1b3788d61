#pragma once

#include "model/map_node.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

enum class AnalysisMarkKind { stale, incomplete, truncated };

// A mark the codebase analysis left on a node, as shown on the canvas and in the marks dialog.
struct AnalysisMark {
  AnalysisMarkKind kind;
  QString attributeKey;
  QString title;
  QString detail;

  bool operator==(const AnalysisMark&) const = default;
};

namespace analysis_attribute {
inline const QString key = QStringLiteral("cvx.analysisKey");
inline const QString runId = QStringLiteral("cvx.analysisRunId");
inline const QString runAt = QStringLiteral("cvx.analysisRunAt");
inline const QString hash = QStringLiteral("cvx.analysisHash");
inline const QString manual = QStringLiteral("cvx.analysisManual");
inline const QString role = QStringLiteral("cvx.analysisRole");
inline const QString evidence = QStringLiteral("cvx.analysisEvidence");
inline const QString stale = QStringLiteral("cvx.analysisStale");
inline const QString incomplete = QStringLiteral("cvx.analysisIncomplete");
inline const QString truncated = QStringLiteral("cvx.analysisTruncated");
} // namespace analysis_attribute

// The node's non-empty analysis key.
std::optional<QString> analysisKeyOf(const MapNode& node);

// The node's marks in the order stale, incomplete, truncated; empty for a node the analysis did
// not write. The stale mark only when `includeStale`.
QList<AnalysisMark> analysisMarksOf(const MapNode& node, bool includeStale);

// The evidence file paths of the node (a JSON list of texts); empty when absent or unreadable.
QStringList evidenceOf(const MapNode& node);

// Whether the node is an analysed one marked as no longer found in the project.
bool isStaleAnalysedNode(const MapNode& node);
// Per sheet, the analysed nodes marked as no longer found in the project.
QHash<QString, QSet<QString>> staleNodeIdsBySheet(const QList<MapNode>& nodes);

} // namespace corvane
