#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// What a job does with the model; an analysis keeps a local model busy for a long time.
enum class AiActivityKind { none, analysis, chat, nodeExtend, mapExtend, research };
QString enumName(AiActivityKind kind);

struct AiJob {
  AiActivityKind kind = AiActivityKind::none;
  QString mapId;
  std::optional<QString> nodeId;
  QString subject;
  std::function<void()> stopAction; // set only for analyses

  // The sentence start that names the job to the user; empty for the idle job.
  QString label() const;
  // An analysis and any other job never hold the model together.
  bool conflictsWith(AiActivityKind wanted) const;
};

// Why a screen cannot use the model now, and how to free it when the holder can be stopped.
struct AiJobBlocker {
  QString text;
  std::function<void()> stopAction;
};

std::optional<AiJobBlocker> modelBusyNotice(const AiJob& job, AiActivityKind wanted, const QString& action);
std::optional<AiJobBlocker> chatBusyNotice(const AiJob& job);

} // namespace corvane
