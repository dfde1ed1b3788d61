/*
 * Shows one short-lived message bar over a screen widget. Each `show` drops the previous bar,
 * builds a new one as the screen's child, places it and starts the single-shot timer; timeout,
 * close button and action button all end in `hide`. The host is itself a child of the screen and
 * filters its events, so that the bar follows a resize. Both widgets are held through QPointer,
 * since the screen can delete the bar along with itself.
 */
#include "app/frame/message_bar.h"

#include "app/frame/plain_text.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace corvane {

using namespace std::chrono_literals;

MessageBarContent::MessageBarContent(QWidget* leading, const QString& message, QList<QWidget*> trailing, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("message_bar"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(12);
  if (leading) {
    row->addWidget(leading);
    // The spacer of 8 - 12 = -4 takes back part of the row's spacing after the leading element.
    row->addSpacing(8 - row->spacing());
  }
  auto* text = plainLabel(message);
  text->setObjectName(QStringLiteral("message_bar_text"));
  text->setWordWrap(true);
  row->addWidget(text, 1);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(4);
  for (auto* button : trailing) buttons->addWidget(button);
  row->addLayout(buttons);
  auto* shadow = new QGraphicsDropShadowEffect(this);
  shadow->setBlurRadius(12);
  shadow->setOffset(0, 4);
  shadow->setColor(QColor(0, 0, 0, 80));
  setGraphicsEffect(shadow);
}

void MessageBarContent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath surface;
  // A 40-high bar gets radius 20, fully round ends; from a height of 56 on it stays at 28.
  const qreal radius = std::min<qreal>(28, height() / 2.0);
  surface.addRoundedRect(QRectF(rect()), radius, radius);
  painter.fillPath(surface, palette().color(QPalette::ToolTipBase));
}

MessageBarHost::MessageBarHost(QWidget* screen) : QObject(screen), screen_(screen) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &MessageBarHost::hide);
  screen->installEventFilter(this);
}

void MessageBarHost::show(const QString& message, std::optional<std::chrono::milliseconds> duration,
                          const QString& actionLabel, std::function<void()> action) {
  hide();
  if (!screen_) return;
  QList<QWidget*> trailing;
  if (!actionLabel.isEmpty()) {
    auto* button = new QPushButton(actionLabel);
    button->setObjectName(QStringLiteral("message_bar_action"));
    button->setFlat(true);
    connect(button, &QPushButton::clicked, this, [this, action] {
      // Hides first, so that an action which shows a message of its own does not have that one
      // taken down.
      hide();
      if (action) action();
    });
    trailing << button;
  }
  auto* close = new QToolButton;
  close->setObjectName(QStringLiteral("message_bar_close"));
  close->setIcon(screen_->style()->standardIcon(QStyle::SP_TitleBarCloseButton));
  close->setIconSize(QSize(18, 18));
  close->setAutoRaise(true);
  close->setToolTip(QStringLiteral("Close"));
  connect(close, &QToolButton::clicked, this, &MessageBarHost::hide);
  trailing << close;

  bar_ = new MessageBarContent(nullptr, message, trailing, screen_);
  message_ = message;
  place();
  bar_->show();
  bar_->raise();
  timer_.start(duration.value_or(actionLabel.isEmpty() ? 4000ms : 8000ms));
}

void MessageBarHost::hide() {
  timer_.stop();
  // Deletion waits for the event loop because `hide` may be running inside a click of one of the
  // bar's own buttons.
  if (bar_) bar_->deleteLater();
  bar_ = nullptr;
  message_.clear();
}

void MessageBarHost::place() {
  if (!bar_ || !screen_) return;
  const int width = std::max(0, screen_->width() - 32);
  // A widget without height-for-width reports -1, and then the size hint decides. On a 400 by 600
  // screen a 48-high bar goes to x 16, y 600 - 16 - 48 = 536, and is 368 wide.
  const int height = bar_->heightForWidth(width) > 0 ? bar_->heightForWidth(width) : bar_->sizeHint().height();
  bar_->setGeometry(16, screen_->height() - 16 - height, width, height);
}

bool MessageBarHost::eventFilter(QObject* watched, QEvent* event) {
  if (watched == screen_ && event->type() == QEvent::Resize) place();
  return QObject::eventFilter(watched, event);
}

void showMessageBar(MessageBarHost& host, const QString& message, std::optional<std::chrono::milliseconds> duration,
                    const QString& actionLabel, std::function<void()> action) {
  host.show(message, duration, actionLabel, std::move(action));
}

} // namespace corvane
