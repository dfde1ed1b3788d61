/*
 * Rebuilds one of two cards from the current activity and the closing state whenever either
 * reports a change. Both signals lead to rebuild(), which drops the old card, makes the one that
 * applies, and then sizes, shows and raises the overlay. The closing state wins over the activity,
 * and it also decides whether the overlay dims its host, takes the focus and swallows keys. The
 * event filter on the host calls place() again on each resize, as the overlay is a plain child
 * widget outside any layout.
 */
#include "runtimes/ui/model_activity_overlay.h"

#include "ai/map/activity/ui/model_activity_elapsed.h"
#include "app/frame/clamped_text.h"
#include "app/frame/floating_surface.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "runtimes/app_closing.h"
#include "runtimes/model_activities.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace corvane::runtimes {

namespace {

constexpr int kCardMaxWidth = 440;
constexpr int kCardMargin = 24;

// A raised surface in the palette's base colour.
class ActivityCard : public QWidget {
 public:
  ActivityCard(const QString& key, double radius, QWidget* parent) : QWidget(parent), radius_(radius) { setObjectName(key); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // The surface is drawn smaller than the widget, with the widest gap of 6 pixels at the bottom,
    // so what is painted around its edge is not cut off.
    paintFloatingSurface(painter, QRectF(rect()).adjusted(4, 3, -4, -6), radius_, palette(), 4);
  }

 private:
  double radius_;
};

// Without an activity the window is still closing, so there is a general text for that case. The
// switch names each kind without a default; the empty string after it is for a value outside them.
QString shutdownText(const std::optional<ModelActivity>& activity) {
  if (!activity) return QStringLiteral("Finishing up. The window closes as soon as this is done.");
  switch (activity->kind) {
    case ModelActivity::Kind::loading: return QStringLiteral("The runtime is reading the weights. A large model can take a minute.");
    case ModelActivity::Kind::unloading:
      return QStringLiteral("Freeing the memory it holds. The runtime answers when the weights are really gone.");
    case ModelActivity::Kind::offloaded:
      return QStringLiteral(
          "This prompt needs a larger context window than the graphics card can hold, so part of the model is running in "
          "system memory. The reply will be slow.");
  }
  return {};
}

QFont scaledFont(const QWidget* widget, double factor, bool bold) {
  QFont font = widget->font();
  font.setPointSizeF(font.pointSizeF() * factor);
  font.setBold(bold);
  return font;
}

} // namespace

ModelActivityOverlay::ModelActivityOverlay(ModelActivities& activities, AppClosingState& closing, QWidget* host,
                                           ElapsedTicker::Clock clock)
    : QWidget(host), activities_(activities), closing_(closing), host_(host), clock_(std::move(clock)) {
  setObjectName(QStringLiteral("model-activity-overlay"));
  host->installEventFilter(this);
  connect(&activities_, &ModelActivities::changed, this, &ModelActivityOverlay::rebuild);
  connect(&closing_, &AppClosingState::changed, this, &ModelActivityOverlay::rebuild);
  // No signal has come yet, so the first state is read here; an application already closing gets
  // its card at once.
  rebuild();
}

void ModelActivityOverlay::rebuild() {
  // The old cards are deleted later, from the event loop, so the pointers are cleared by hand
  // here. Otherwise the checks below and place() would still see a card that is on its way out.
  if (banner_) banner_->deleteLater();
  if (shutdown_) shutdown_->deleteLater();
  banner_ = nullptr;
  shutdown_ = nullptr;
  const bool closing = closing_.isClosing();
  // Only the closing state holds the window; the banner lets every click through to the screen.
  setAttribute(Qt::WA_TransparentForMouseEvents, !closing);
  if (closing) shutdown_ = makeShutdownCard();
  else if (activities_.current()) banner_ = makeBanner();
  if (!banner_ && !shutdown_) {
    hide();
    return;
  }
  place();
  show();
  // Screens opened since stay beneath it.
  raise();
  if (closing) {
    // Nothing typed reaches the screens below while the application closes.
    setFocusPolicy(Qt::StrongFocus);
    // Runs on each rebuild while closing, so the overlay takes the focus back if the activity
    // changes meanwhile.
    setFocus(Qt::OtherFocusReason);
  }
}

QWidget* ModelActivityOverlay::makeBanner() {
  // Needs a current activity; rebuild() checks for one before it calls this.
  const ModelActivity& activity = *activities_.current();
  auto* card = new ActivityCard(QStringLiteral("model-activity-banner"), 18, this);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(20, 11, 20, 14);
  row->setSpacing(10);
  row->addWidget(new ProgressCircle(16), 0, Qt::AlignVCenter);
  auto* title = new ClampedText(1);
  title->setObjectName(QStringLiteral("model-activity-title"));
  title->setText(activityTitle(activity));
  row->addWidget(title, 1, Qt::AlignVCenter);
  auto* elapsed = new ModelActivityElapsed(activity.started, clock_);
  row->addWidget(elapsed, 0, Qt::AlignVCenter);
  // A child added to a parent that is already visible stays hidden until it is shown itself.
  card->show();
  return card;
}

QWidget* ModelActivityOverlay::makeShutdownCard() {
  const std::optional<ModelActivity>& activity = activities_.current();
  auto* card = new ActivityCard(QStringLiteral("model-activity-shutdown"), 14, this);
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(32, 26, 32, 30);
  column->setSpacing(10);
  column->addWidget(new ProgressCircle(28), 0, Qt::AlignHCenter);
  auto* title = plainLabel(activity ? activityTitle(*activity) : QStringLiteral("Closing…"));
  title->setObjectName(QStringLiteral("shutdown-title"));
  title->setFont(scaledFont(title, 1.25, true));
  title->setWordWrap(true);
  title->setAlignment(Qt::AlignHCenter);
  column->addWidget(title);
  auto* text = plainLabel(shutdownText(activity));
  text->setObjectName(QStringLiteral("shutdown-text"));
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignHCenter);
  column->addWidget(text);
  if (activity) {
    auto* elapsed = new ModelActivityElapsed(activity->started, clock_);
    elapsed->setAlignment(Qt::AlignHCenter);
    column->addWidget(elapsed);
  }
  card->show();
  return card;
}

// Covers the host and centres the card horizontally, never wider than the host less its margins.
// For a host 1000 wide the banner is 460 wide at x 270; for one 400 wide it is 384 at x 8. The
// inner max keeps the width from going below zero in a very narrow host.
void ModelActivityOverlay::place() {
  if (!host_) return;
  setGeometry(host_->rect());
  if (banner_) {
    const int width = std::min(kBannerMaxWidth, std::max(0, host_->width() - 2 * kBannerMargin));
    banner_->setGeometry((host_->width() - width) / 2, kBannerMargin, width, banner_->sizeHint().height());
  }
  if (shutdown_) {
    const int width = std::min(kCardMaxWidth, std::max(0, host_->width() - 2 * kCardMargin));
    // The labels wrap, so the height depends on the width just chosen; the plain size hint would
    // not take that width into account.
    const int height = shutdown_->layout()->hasHeightForWidth() ? shutdown_->layout()->totalHeightForWidth(width)
                                                                 : shutdown_->sizeHint().height();
    shutdown_->setGeometry((host_->width() - width) / 2, (host_->height() - height) / 2, width, height);
  }
}

bool ModelActivityOverlay::eventFilter(QObject* watched, QEvent* event) {
  // Only the geometry is renewed here. The event is passed on, so the host still handles its own
  // resize.
  if (watched == host_ && event->type() == QEvent::Resize) place();
  return QWidget::eventFilter(watched, event);
}

bool ModelActivityOverlay::event(QEvent* event) {
  const QEvent::Type type = event->type();
  // ShortcutOverride is taken as well: accepting it makes Qt treat the key as ordinary input, so
  // no shortcut of the window fires.
  if (closing_.isClosing() && (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride)) {
    event->accept();
    return true;
  }
  return QWidget::event(event);
}

void ModelActivityOverlay::paintEvent(QPaintEvent*) {
  // With only a banner nothing is painted, and the screens below stay undimmed. An alpha of 128
  // out of 255 covers them with black at about half strength.
  if (!closing_.isClosing()) return;
  QPainter painter(this);
  painter.fillRect(rect(), QColor(0, 0, 0, 128));
}

} // namespace corvane::runtimes
