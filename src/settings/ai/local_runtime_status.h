#pragma once

#include "ai/providers/local_model_state.h"
#include "platform/cancel_token.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace corvane {

// What a local runtime says of one model: whether it holds it, and its size when known.
struct LocalModelStatus {
  bool present = false;
  std::optional<qint64> sizeBytes;
  bool operator==(const LocalModelStatus&) const = default;
};

// The runtime driver's status calls, for the catalogue status of the AI tab. The local-runtime
// subsystem fills them; while either is empty no status is asked. A cancelled call closes its
// requests and answers as soon as it can, with nothing anyone should show.
struct LocalRuntimeStatusProbe {
  std::function<QCoro::Task<LocalRuntimeFault>(QString runtimeId, QString baseUrl, std::shared_ptr<CancelToken> cancel)> runtimeState;
  // None when the runtime gave no answer for the model.
  std::function<QCoro::Task<std::optional<LocalModelStatus>>(QString runtimeId, QString baseUrl, QString model,
                                                             std::shared_ptr<CancelToken> cancel)>
      modelStatus;

  bool isFilled() const { return runtimeState && modelStatus; }
};

} // namespace corvane
