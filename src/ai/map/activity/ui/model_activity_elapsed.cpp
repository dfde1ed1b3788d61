#include "ai/map/activity/ui/model_activity_elapsed.h"

#include "app/log/time_text.h"

namespace corvane {

ModelActivityElapsed::ModelActivityElapsed(std::optional<QDateTime> start, ElapsedTicker::Clock clock, QWidget* parent)
    : QLabel(parent), start_(std::move(start)), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("model-activity-elapsed"));
  setTextFormat(Qt::PlainText);
  // The usual interface fonts draw their digits at one width, so the label does not jitter as
  // the seconds go by.
  setText(formatDurationHms(elapsed_));
}

void ModelActivityElapsed::tick() {
  if (ticker_) ticker_->tick();
}

void ModelActivityElapsed::showEvent(QShowEvent* event) {
  QLabel::showEvent(event);
  if (ticker_) return;
  ticker_ = new ElapsedTicker(this, start_.value_or(clock_()), [this](std::chrono::milliseconds elapsed) { showElapsed(elapsed); }, clock_);
  ticker_->tick();
}

void ModelActivityElapsed::showElapsed(std::chrono::milliseconds elapsed) {
  elapsed_ = elapsed;
  setText(formatDurationHms(elapsed));
  emit elapsedChanged(elapsed);
}

} // namespace corvane
