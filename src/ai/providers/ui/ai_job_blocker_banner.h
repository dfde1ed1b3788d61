#pragma once

#include "ai/providers/jobs/ai_job.h"

#include <QWidget>

namespace corvane {

// Says who holds the model and, for a running analysis, offers to stop it ("ai-busy-notice").
class AiJobBlockerBanner : public QWidget {
  Q_OBJECT
 public:
  explicit AiJobBlockerBanner(const AiJobBlocker& blocker, QWidget* parent = nullptr);
};

} // namespace corvane
