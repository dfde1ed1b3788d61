#pragma once

#include "ai/providers/local_model_state.h"
#include "ai/providers/provider_catalogue.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;

namespace corvane {

class UrlLauncher;

// What this session has sent to hosted providers, what the selected one charges, and the prompt
// size above which a request is refused rather than sent. The counters are the application's, not
// the provider's: they stay when the user switches between hosted providers.
class UsageAndCostPanel : public QWidget {
  Q_OBJECT
 public:
  using LimitChanged = std::function<void(int tokens)>;

  // `limit` is the stored prompt limit in tokens (0 or less: none); `onLimitChanged` receives each
  // choice. `usage` and `launcher` must outlive the panel.
  UsageAndCostPanel(const ProviderPreset& preset, int limit, LimitChanged onLimitChanged, TokenUsageCounter& usage,
                    UrlLauncher& launcher, QWidget* parent = nullptr);

 private:
  void showTotals(const TokenUsageTotals& totals);

  QLabel* total_ = nullptr;
  QComboBox* limit_ = nullptr;
};

// The limit's label in the dropdown: "16k tokens" for the built-in choices, "No limit" for 0 or
// less, the exact count for any other ("20,000 tokens"), so that a stored value is never shown
// as a nearby rounded one.
QString promptLimitLabel(int tokens);

} // namespace corvane
