#pragma once

#include "analysis/runs/journal/run_readings.h"
#include "analysis/runs/ui/status_card.h"

#include <functional>
#include <optional>

class QPushButton;

namespace corvane {

class ClampedText;

// The card of a run that stopped short (stopped, at a limit, or interrupted): what it built so
// far and Keep as is, Revert and Resume, or Stop while the map's action prepares; "Choose the
// new location…" when the project folder moved.
class InterruptedRunBanner : public StatusCard {
  Q_OBJECT

 public:
  struct Inputs {
    AnalysisRunSummary summary;
    bool busy = false;
    std::optional<QString> message;
    std::function<void()> onResume;
    std::function<void()> onRevert;
    std::function<void()> onKeep;
    // Given only while the message says the folder moved.
    std::function<void()> onRelocate;
    // Given while the map's action holds a stop token that is not cancelled.
    std::function<void()> onStop;
  };

  explicit InterruptedRunBanner(QWidget* parent = nullptr);
  void setInputs(Inputs inputs);
  const QString& runId() const { return inputs_.summary.run.id; }

 private:
  Inputs inputs_;
  ClampedText* headline_;
  ClampedText* detail_;
  ClampedText* problem_;
  QPushButton* relocate_;
  QPushButton* keep_;
  QPushButton* revert_;
  QPushButton* resume_;
  QPushButton* stop_;
};

} // namespace corvane
