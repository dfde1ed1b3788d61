#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace corvane {

class AnalysisActions;

// What the status area of one map remembers between its rebuilds: whether one of its actions
// runs (busy), whether the user asked for the panel again, the runs whose banner was kept as it
// is here, and the refusal of its last action. It signals `changed` after every change.
class AnalysisStatusAreaState : public QObject {
  Q_OBJECT

 public:
  // An action of the area: gives the refusal to show, or none (an empty text counts as none).
  using Action = std::function<QCoro::Task<std::optional<QString>>()>;

  AnalysisStatusAreaState(AnalysisActions& actions, QString mapId, QObject* parent = nullptr);

  const QString& mapId() const { return mapId_; }
  bool busy() const { return busy_; }
  bool bannerShownAgain() const { return bannerShownAgain_; }
  const QSet<QString>& dismissedRuns() const { return dismissedRuns_; }
  const std::optional<QString>& message() const { return message_; }

  // Another map: the panel request and what its actions were doing are forgotten, then the map
  // is refreshed. The same map changes nothing.
  void showMap(const QString& mapId);
  // "Show the analysis panel": a kept banner shows again.
  void showAgain();
  // Looks up the map's project folder, unless it is known.
  void refreshForMap();

  // Runs `action` unless one runs: busy meanwhile and the message cleared; then, while the area
  // still shows the same map, busy is cleared and the action's refusal kept. An action that
  // throws leaves busy cleared the same way, and its error reaches the caller.
  QCoro::Task<void> runAction(Action action);
  // Keeps the run's banner hidden in this area at once, then records in the journal that it was
  // kept as it is (a failure there is only logged).
  void dismissBanner(const QString& runId, const std::optional<QString>& sheetId);

 signals:
  void changed();

 private:
  static QCoro::Task<void> settle(QPointer<AnalysisStatusAreaState> self, int generation, Action action);

  AnalysisActions& actions_;
  QString mapId_;
  bool busy_ = false;
  bool bannerShownAgain_ = false;
  QSet<QString> dismissedRuns_;
  std::optional<QString> message_;
  // Raised with every map change, so that an action of the map before settles nothing.
  int generation_ = 0;
};

} // namespace corvane
