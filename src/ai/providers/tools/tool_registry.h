#pragma once

#include "ai/providers/tools/model_tool.h"
#include "ai/providers/tools/tool_context.h"
#include "ai/providers/tools/tool_set.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace corvane {

// Runs one call by name. Every refusal and failure becomes a ToolError for the model; a failing
// tool never ends a run, and what a tool threw reaches the log only by its kind.
class ToolRegistry {
 public:
  // A later tool of the same name replaces the earlier one in its place.
  void add(ModelTool tool, std::shared_ptr<ToolSet> toolSet);
  // In the order they were first added.
  const QStringList& toolNames() const { return names_; }
  const ModelTool* find(const QString& name) const;

  // `arguments` as the model gave them: an object or a text.
  QCoro::Task<ToolResult> invoke(QString name, nlohmann::json arguments, ToolRunContext context) const;

 private:
  struct Entry {
    ModelTool tool;
    std::shared_ptr<ToolSet> toolSet;
  };
  QStringList names_;
  QHash<QString, Entry> entries_;
};

struct ResolvedTools {
  // The ready sets' tools, in the order of the sets and then of each set's list.
  QList<ModelTool> tools;
  // Tool-set name to why it was left out: "model", "failed" or the set's own reason.
  QMap<QString, QString> unavailable;
  ToolRegistry registry;
};

// Prepares each usable tool set in order and gathers the tools of the ready ones; a set that
// throws while it prepares is left out as "failed" and the others are still used.
QCoro::Task<ResolvedTools> resolveToolSets(QList<std::shared_ptr<ToolSet>> toolSets, ToolRunContext context,
                                           std::function<bool(const ToolSet&)> usable);

} // namespace corvane
