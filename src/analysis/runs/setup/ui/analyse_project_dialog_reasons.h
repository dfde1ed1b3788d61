#pragma once

#include "ai/providers/jobs/ai_job.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace corvane {

class KeyedWidgetSlot;

// Why an analysis cannot start yet ("ca_blocked_reason"): one row per reason, each with a
// "blocked" mark, then the banner of the job that holds the model. Rows and banner are built
// again only when their texts change.
class AnalyseProjectDialogReasons : public QWidget {
  Q_OBJECT
 public:
  explicit AnalyseProjectDialogReasons(QWidget* parent = nullptr);
  ~AnalyseProjectDialogReasons() override;

  void setValues(const QStringList& reasons, const std::optional<AiJobBlocker>& blocker);
  const QStringList& reasons() const { return reasons_; }

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void buildRows();

  QStringList reasons_;
  QWidget* rows_ = nullptr;
  QVBoxLayout* bannerHolder_ = nullptr;
  std::unique_ptr<KeyedWidgetSlot> banner_;
};

} // namespace corvane
