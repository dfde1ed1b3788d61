/*
 * Gives the shared error panel its failed mark and its object name; the texts pass through
 * unchanged to the base class.
 */
#include "ai/providers/ui/ai_error_panel.h"

#include "ai/providers/ui/diagnostics_icons.h"

namespace corvane {

AiErrorPanel::AiErrorPanel(const QString& message, const QString& details, const QString& detailsKey, QWidget* parent)
    : ErrorMessagePanel(drawFailedMark, message, details, detailsKey, parent) {
  setObjectName(QStringLiteral("ai-error-panel"));
}

} // namespace corvane
