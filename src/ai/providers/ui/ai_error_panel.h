#pragma once

#include "app/frame/error_message_panel.h"

namespace corvane {

// The failure panel of the connection test and the AI failure card ("ai-error-panel").
class AiErrorPanel : public ErrorMessagePanel {
  Q_OBJECT
 public:
  AiErrorPanel(const QString& message, const QString& details, const QString& detailsKey, QWidget* parent = nullptr);
};

} // namespace corvane
