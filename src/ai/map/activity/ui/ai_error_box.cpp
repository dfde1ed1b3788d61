/*
 * Turns raw error text into a message and a detail before the panel is built: the public
 * constructor delegates to the private one because the base needs both parts at construction.
 */
#include "ai/map/activity/ui/ai_error_box.h"

#include "ai/providers/failure_text.h"
#include "app/frame/line_icon.h"

namespace corvane {

AiErrorBox::AiErrorBox(const Options& options, QWidget* parent)
    : AiErrorBox(describeRuntimeError(options.errorText, options.endpoint, options.label), options.detailsKey,
                 parent) {}

AiErrorBox::AiErrorBox(const FailureText& failure, const QString& detailsKey, QWidget* parent)
    : ErrorMessagePanel(drawErrorMark, failure.message, failure.detail, detailsKey, parent) {
  setObjectName(QStringLiteral("ai-error-box"));
}

} // namespace corvane
