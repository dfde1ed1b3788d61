#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace corvane {

// What the application holds of the engine whose run is going. The run engine implements it;
// it tells when its session starts and ends.
class HeldAnalysisEngine : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual QString runId() const = 0;
  virtual QString mapId() const = 0;
  virtual std::optional<QString> sheetId() const = 0;
  // In a session: started and not ended.
  virtual bool started() const = 0;
  virtual bool ended() const = 0;
  virtual bool closing() const = 0;
  // Stops the session (when one runs) and lets go of what the engine holds.
  virtual void close() = 0;

 signals:
  void sessionStarted();
  void sessionEnded();
};

// The application-wide holder of at most one analysis engine: the actions put the engine of a
// run they start here and drop it once that run is over. Disposing the holder closes its engine.
class CurrentAnalysis : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  ~CurrentAnalysis() override;

  HeldAnalysisEngine* engine() const { return engine_.get(); }
  // Throws StateError while another engine is held.
  void take(std::shared_ptr<HeldAnalysisEngine> engine);
  // Lets go of `engine` when it is the one held; nothing otherwise.
  void drop(const HeldAnalysisEngine* engine);

 signals:
  void engineTaken();
  void engineDropped();
  void heldRunStarted();
  void heldRunEnded();

 private:
  std::shared_ptr<HeldAnalysisEngine> engine_;
};

// The held engine is in a session that has not ended and runs the run `runId`.
bool isRunGoing(const CurrentAnalysis& current, const QString& runId);

} // namespace corvane
