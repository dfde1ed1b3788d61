#pragma once

#include "analysis/engine/tools/expansion_context.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace corvane {

// One question to the model: what the agent loop sends and the tool set it offers.
struct AnalysisRequest {
  QString mode;  // "codebase.top_level", "codebase.expand" or "codebase.digest"
  QString systemPrompt;
  QString task;
  std::shared_ptr<ExpansionContext> context;
  QStringList finishingTools;  // empty for the digest
};

// Builds the requests of a run.
class RequestBuilder {
 public:
  virtual ~RequestBuilder() = default;
  virtual AnalysisRequest buildLevelRequest(const ExpansionTarget& target, std::shared_ptr<ExpansionResult> result,
                                            const QString& digest, const QSet<QString>& knownKeys) const = 0;
  virtual AnalysisRequest buildDigestRequest(const ExpansionTarget& target) const = 0;
};

} // namespace corvane
