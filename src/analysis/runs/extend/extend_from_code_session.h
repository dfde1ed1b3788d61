#pragma once

#include "analysis/engine/manual/manual_answers.h"
#include "platform/cancel_token.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace corvane {

class NodeMeasurer;
class UndoHistory;

// A prepared extend from code as the dialog uses it: requests, the one apply, and the end. The app's is a
// manual expansion of the node; tests give scripted ones.
class ExtendFromCodeSession {
 public:
  virtual ~ExtendFromCodeSession() = default;

  virtual QCoro::Task<ManualAnswer> request(std::shared_ptr<CancelToken> stop) = 0;
  virtual QCoro::Task<ManualApplyOutcome> apply(ManualProposals proposals) = 0;
  // Only the first call does anything; nothing is reported after it.
  virtual void close() = 0;
  // `seen` gets the text of each tool call the model starts, delivered while `receiver` lives.
  virtual void watchToolCalls(QObject* receiver, std::function<void(const QString& text)> seen) = 0;
};

struct ExtendFromCodeReady {
  std::shared_ptr<ExtendFromCodeSession> session;
};
using ExtendFromCodePrepared = std::variant<ExtendFromCodeReady, ManualExpansionRefused>;
using ExtendFromCodePrepare = std::function<QCoro::Task<ExtendFromCodePrepared>(std::shared_ptr<CancelToken> stop)>;

class ManualExpansion;
struct ManualExpansionServices;

// The manual expansion of (map, node, sheet) as the dialog's prepare step; its apply lays the sheet out with
// what `measurer` gives then and records on `history`.
ExtendFromCodePrepare manualExpansionPrepare(ManualExpansionServices services, QString mapId, QString nodeId,
                                             QString sheetId, std::function<NodeMeasurer()> measurer,
                                             UndoHistory* history);

} // namespace corvane
