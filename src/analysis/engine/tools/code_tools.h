#pragma once

#include "ai/providers/tools/model_tool.h"
#include "analysis/engine/folder/project_sandbox.h"
#include "analysis/engine/folder/project_survey.h"

#include <QList>

#include <chrono>
#include <functional>
#include <memory>

namespace corvane {

// The clock of one search, read on the worker thread that searches, once for every line.
using CodeSearchClock = std::function<std::chrono::steady_clock::time_point()>;

// The steady clock at the kernel's tick: a read costs a few nanoseconds where a precise one costs
// tens, which a search of a million lines feels; a tick of a few milliseconds is nothing against
// its time limit.
std::chrono::steady_clock::time_point coarseSteadyNow();

// What the code tools of one request read through. `owner` keeps the sandbox and the survey
// alive while a call runs on its worker.
struct CodeToolSource {
  std::shared_ptr<void> owner;
  ProjectSandbox* sandbox = nullptr;
  // The project's survey when its preparation made one; else the manifest tool surveys once.
  const ProjectSurvey* survey = nullptr;
  CodeSearchClock clock = coarseSteadyNow;
};

// code_manifest, code_list_directory, code_read_file and code_search, in that order. Their file
// work runs on a worker that watches the run's stop token; each answer is charged on the calling
// thread before it is returned.
QList<ModelTool> codeTools(CodeToolSource source);

} // namespace corvane
