/*
 * Builds the consent question for a hosted provider and returns a task with the answer.
 * consentBody() lays out the scrolling text, and showCloudConsentDialog() adds the title and the
 * two buttons, sizes the window to the text and hands the dialog to closedDialogResult(). The
 * buttons only set the dialog's result, and the answer is read from that.
 */
#include "ai/providers/ui/cloud_consent_dialog.h"

#include "ai/providers/ui/setup_icons.h"
#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"

#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// The preferred width; a narrow window gets less.
constexpr int kDialogWidth = 520;

// Wrapped text that can be selected with the mouse, so the user can copy the terms. Without an
// object name the label stays unnamed.
QLabel* paragraph(const QString& text, const QString& objectName = {}) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  return label;
}

// The result has no parent yet. The scroll area owns the body, and through it the layouts and
// labels.
QScrollArea* consentBody(const QString& label) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  column->addWidget(paragraph(label + QStringLiteral(" runs on their servers, not on your machine. When you use an AI "
                                                     "feature, what the model needs to answer is sent to them over the "
                                                     "internet:"),
                              QStringLiteral("cloud-consent-intro")));
  auto* bullets = new QVBoxLayout;
  bullets->setSpacing(2);
  bullets->setContentsMargins(8, 0, 0, 0);
  for (const QString& item : {QStringLiteral("the outline of the map you are working on"),
                              QStringLiteral("the text of the node you act on, and its notes"),
                              QStringLiteral("the messages in that chat")})
    bullets->addWidget(paragraph(QStringLiteral("•  ") + item, QStringLiteral("cloud-consent-bullet")));
  column->addLayout(bullets);
  column->addWidget(paragraph(QStringLiteral("Your maps stay encrypted on this device, and your API key is stored "
                                             "encrypted here too. Ollama and LM Studio remain available and send "
                                             "nothing anywhere."),
                              QStringLiteral("cloud-consent-stays")));
  QLabel* disclaimer = paragraph(
      QStringLiteral("This app is not affiliated with ") + label +
          QStringLiteral(". Using them here is an agreement between you and them: their terms, privacy policy, "
                         "pricing and availability govern it, and any account, billing or support matter is yours to "
                         "take up with them. Read their terms and privacy policy before you turn this on. Deleting a "
                         "chat here deletes it here. What was already sent stays with ") +
          label + QStringLiteral(" for as long as their retention policy says, and nothing in this app can reach it."),
      QStringLiteral("cloud-consent-disclaimer"));
  // The muted colour comes from the label's own palette, so it follows the theme in use.
  QPalette muted = disclaimer->palette();
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  disclaimer->setPalette(muted);
  column->addWidget(disclaimer);
  // Takes up any spare height, so the paragraphs stay together at the top.
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("cloud-consent-scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the width of the viewport, so the labels wrap to it and no horizontal bar is
  // needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  return scroll;
}

} // namespace

// Not a coroutine itself: the dialog is built and sized during the call, and only the returned
// task is left to await.
QCoro::Task<bool> showCloudConsentDialog(QWidget* parent, ProviderPreset preset) {
  QScrollArea* body = consentBody(preset.label);
  auto* icon = new QLabel;
  // The dialog does not exist yet, so the icon takes its colours from the body's palette.
  icon->setPixmap(lineIcon(drawCloudUpload, body->palette(), body->palette().color(QPalette::Highlight)).pixmap(24, 24));
  icon->setContentsMargins(0, 0, 12, 0);

  AppDialog::Options options;
  options.title = QStringLiteral("Send your maps to ") + preset.label + u'?';
  options.titleWidget = icon;
  options.content = body;
  // The same widget is given twice, as the content and as the part of it that scrolls.
  options.scrollingContent = body;
  QPushButton* decline = textButton(QStringLiteral("Keep it local"), QStringLiteral("cloud-consent-decline"));
  QPushButton* accept = filledButton(QStringLiteral("Use it anyway"), QStringLiteral("cloud-consent-accept"));
  // Enter must never send a map away: only a click on "Use it anyway" consents.
  decline->setDefault(true);
  // Push buttons in a dialog are auto-default, so focus on this one would otherwise let Enter
  // press it.
  accept->setAutoDefault(false);
  options.actions = {decline, accept};

  auto* dialog = new AppDialog(options, parent);
  dialog->setObjectName(QStringLiteral("cloud-consent-dialog"));
  // Escape also ends in reject(), so it gives the same result as this button.
  QObject::connect(decline, &QPushButton::clicked, dialog, &QDialog::reject);
  QObject::connect(accept, &QPushButton::clicked, dialog, &QDialog::accept);

  // As tall as the text wants at the dialog's width, so that it scrolls only in a low window.
  const QSize area = parent ? parent->window()->size() : QSize(kDialogWidth + 80, 760);
  // Leaves 32 pixels of the window free but never goes below 320: a window 1000 wide gives 520,
  // one of 400 gives 368, and one of 300 gives 320.
  const int width = std::min(kDialogWidth, std::max(320, area.width() - 32));
  // The height of everything around the body, found as the difference between the two size hints.
  const int chrome = dialog->sizeHint().height() - body->sizeHint().height();
  QLayout* text = body->widget()->layout();
  const int textWidth = width - AppDialog::contentPadding(true, true).left() - AppDialog::contentPadding(true, true).right();
  // Wrapped text grows taller as it gets narrower, so the height is asked for at the real text
  // width. The plain size hint would assume some other width.
  const int textHeight = text->hasHeightForWidth() ? text->totalHeightForWidth(textWidth) : text->sizeHint().height();
  // computeDialogHeight() caps the height; text that needs more than that scrolls.
  dialog->resize(width, std::min(int(computeDialogHeight(area, 0.8, 360, 640)), chrome + textHeight));
  // Accepted is set only by the accept button's connection above, so other ways of closing answer
  // false.
  return closedDialogResult<bool>(
      dialog, [](const AppDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

} // namespace corvane
