#pragma once

#include "ai/providers/model_profile.h"
#include "ai/providers/tools/model_tool.h"
#include "ai/providers/tools/tool_context.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// Whether a tool set can serve this run, and why not.
struct ToolSetReadiness {
  bool ready = false;
  QString reason;  // "disabled", "offline", ... when not ready
};

// The tools of one source ("articles", "codebase"). Its name is also its tools' budget name and
// the kind it is registered under.
class ToolSet {
 public:
  virtual ~ToolSet() = default;

  virtual QString name() const = 0;
  virtual QCoro::Task<ToolSetReadiness> prepare(ToolRunContext context) = 0;
  virtual QCoro::Task<QList<ModelTool>> tools(ToolRunContext context) = 0;
  virtual SandboxPolicy policy() const = 0;
  // Units all its tools together may read in one run; the unit is the set's own.
  virtual qint64 readLimit() const = 0;
  // Whether it may be offered to the model with this recommended-catalogue entry (none for a
  // model outside the catalogue).
  virtual bool servesModel(const std::optional<RecommendedModel>& entry) const = 0;
  // Whether the user has it switched on; a set without a switch always is.
  virtual bool switchedOn() const { return true; }
};

} // namespace corvane
