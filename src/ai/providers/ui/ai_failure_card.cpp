/*
 * Stacks the error panel above a row of buttons and connects each button to a callback from the
 * host. The row is built once, so the callbacks given to the constructor decide for good whether
 * Retry appears.
 */
#include "ai/providers/ui/ai_failure_card.h"

#include "ai/providers/ui/ai_error_panel.h"
#include "ai/providers/ui/diagnostics_icons.h"
#include "ai/providers/ui/responsive_actions.h"
#include "app/frame/buttons.h"
#include "app/frame/line_icon.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

AiFailureCard::AiFailureCard(const QString& failure, const QString& detail, Actions actions, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ai-failure-card"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  // Created without a parent: adding it to the layout hands ownership to this card.
  panel_ = new AiErrorPanel(failure, detail, QStringLiteral("ai-error-details-button"));
  column->addWidget(panel_);

  auto* row = new ResponsiveActions(QStringLiteral("ai-error-actions"));
  if (actions.retry) {
    auto* retry = textButton(QStringLiteral("Retry"), QStringLiteral("ai-error-retry-button"));
    retry->setIcon(lineIcon(drawRefreshArrow, palette()));
    // The lambda keeps its own copy, since actions is gone once the constructor returns.
    connect(retry, &QPushButton::clicked, this, [action = actions.retry] { action(); });
    row->addButton(retry);
  }
  auto* diagnostics = textButton(QStringLiteral("Run diagnostics"), QStringLiteral("ai-error-diagnostics-button"));
  diagnostics->setIcon(lineIcon(drawNetworkCheck, palette()));
  // This button is there even without a callback, so the click checks first; calling an empty
  // std::function would throw.
  connect(diagnostics, &QPushButton::clicked, this, [action = actions.runDiagnostics] {
    if (action) action();
  });
  row->addButton(diagnostics);
  column->addWidget(row);
}

} // namespace corvane
