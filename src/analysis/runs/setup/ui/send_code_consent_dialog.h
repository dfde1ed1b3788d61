#pragma once

#include "ai/providers/reach/endpoint_reach.h"

#include "app/frame/app_dialog.h"

#include <QCoroTask>

namespace corvane {

// Asks before a project's source code goes to an AI server that is not on this computer: the
// notice says where it goes and who can read it there. "Continue" answers yes; "Cancel", Escape
// and closing the window answer no.
class SendCodeConsentDialog : public AppDialog {
  Q_OBJECT
 public:
  SendCodeConsentDialog(EndpointReach reach, const QString& providerLabel, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
  bool event(QEvent* event) override;

 private:
  int fittingHeight(int width) const;
  SendCodeConsentDialog(EndpointReach reach, const QString& providerLabel, QPushButton* cancel, QPushButton* proceed,
                        QWidget* parent);
};

// Shows the dialog over `parent` and gives its answer; no when the dialog went without one.
QCoro::Task<bool> askToSendCode(QWidget* parent, EndpointReach reach, QString providerLabel);

} // namespace corvane
