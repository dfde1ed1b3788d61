/*
 * Asks whether source code may leave the computer and gives true only when the dialog was
 * accepted. The public constructor makes both buttons first, so that the options can carry them
 * into the base class and the private constructor can connect the same two. The notice's height
 * depends on its width and on whether it is unfolded, so the dialog fits its height at
 * construction, when shown and on later layout requests.
 */
#include "analysis/runs/setup/ui/send_code_consent_dialog.h"

#include "ai/providers/ui/endpoint_privacy_notice.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_sizing.h"

#include <QShowEvent>
#include <QVBoxLayout>


namespace corvane {

namespace {

constexpr int kDialogWidth = 520;

AppDialog::Options consentOptions(EndpointReach reach, const QString& providerLabel, QPushButton* cancel,
                                  QPushButton* proceed) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(new EndpointPrivacyNotice(reach, providerLabel, false, QStringLiteral("the source code in this folder")));
  // Spare height goes below the notice instead of stretching it.
  column->addStretch(1);
  AppDialog::Options options;
  options.title = QStringLiteral("Send the code off this computer?");
  options.content = body;
  options.actions = {cancel, proceed};
  return options;
}

} // namespace

SendCodeConsentDialog::SendCodeConsentDialog(EndpointReach reach, const QString& providerLabel, QWidget* parent)
    : SendCodeConsentDialog(reach, providerLabel, new QPushButton(QStringLiteral("Cancel")),
                            filledButton(QStringLiteral("Continue"), QStringLiteral("ca_endpoint_continue")), parent) {}

SendCodeConsentDialog::SendCodeConsentDialog(EndpointReach reach, const QString& providerLabel, QPushButton* cancel,
                                             QPushButton* proceed, QWidget* parent)
    : AppDialog(consentOptions(reach, providerLabel, cancel, proceed), parent) {
  setObjectName(QStringLiteral("ca_endpoint_confirm"));
  cancel->setObjectName(QStringLiteral("ca_endpoint_cancel"));
  // Enter must never send the code away: only a click on "Continue" agrees.
  cancel->setDefault(true);
  // Push buttons in a dialog are auto-default and take over Enter once they have the focus;
  // switching that off keeps "Continue" from becoming the default when it is tabbed to.
  proceed->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(proceed, &QPushButton::clicked, this, &QDialog::accept);
  // With a parent, the width also depends on the size of the parent's window; without one it is
  // kDialogWidth.
  const int width = parent ? dialogWidthIn(parent->window()->size(), kDialogWidth) : kDialogWidth;
  resize(width, fittingHeight(width));
}

int SendCodeConsentDialog::fittingHeight(int width) const {
  const int fit = heightForWidth(width);
  // heightForWidth gives -1 when the layout's height does not depend on its width; the size hint
  // stands in then.
  return fit > 0 ? fit : sizeHint().height();
}

void SendCodeConsentDialog::showEvent(QShowEvent* event) {
  AppDialog::showEvent(event);
  // The notice picks its short or full form only once it is laid out at its width.
  resize(width(), fittingHeight(width()));
}

// Layout requests that come before the dialog is visible are left to showEvent. Later ones keep
// the current width and fit only the height.
bool SendCodeConsentDialog::event(QEvent* event) {
  const bool handled = AppDialog::event(event);
  // "Details" unfolds the notice: the dialog grows with it rather than cutting it off.
  if (event->type() == QEvent::LayoutRequest && isVisible()) resize(width(), fittingHeight(width()));
  return handled;
}

// Not a coroutine itself: the dialog is built during the call, and the task that waits for its
// closing goes straight to the caller. "Cancel" and Escape end in a rejected result and so give
// false.
QCoro::Task<bool> askToSendCode(QWidget* parent, EndpointReach reach, QString providerLabel) {
  auto* dialog = new SendCodeConsentDialog(reach, providerLabel, parent);
  return closedDialogResult<bool>(
      dialog, [](const SendCodeConsentDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

} // namespace corvane
