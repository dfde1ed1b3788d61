/*
 * Builds a small card with a spinner, a headline, a stop button and a progress bar, and paints its
 * own raised background. The content is laid out once in the constructor and does not change
 * afterwards; a click on the stop button only calls the given function. The layout margins and
 * `paintEvent` share `kShadow`, so the content stays inside the painted surface.
 */
#include "analysis/runs/setup/ui/analysis_starting_card.h"

#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/floating_surface.h"
#include "app/frame/progress_circle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace corvane {

namespace {

constexpr int kShadow = 6;
constexpr double kRadius = 12;

} // namespace

AnalysisStartingCard::AnalysisStartingCard(std::function<void()> onStop, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ca_starting_card"));
  setMaximumWidth(kMaxWidth);
  // The fixed vertical policy holds the card to the height from `sizeHint`, while its width may
  // grow up to the maximum.
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto* column = new QVBoxLayout(this);
  // The outer `kShadow` pixels are left for the shadow. The left margin is 6 + 16 = 22, which puts
  // the content 16 px inside the surface's edge.
  column->setContentsMargins(kShadow + 16, kShadow + 10, kShadow + 16, kShadow + 14);
  column->setSpacing(8);
  auto* line = new QHBoxLayout;
  line->setSpacing(12);
  line->addWidget(new ProgressCircle(18), 0, Qt::AlignVCenter);
  auto* headline = new ClampedText(1);
  headline->setObjectName(QStringLiteral("ca_starting_headline"));
  headline->setText(QStringLiteral("Starting…"));
  line->addWidget(headline, 1, Qt::AlignVCenter);
  QPushButton* stop = textButton(QStringLiteral("Stop"), QStringLiteral("ca_starting_stop"));
  // An empty function leaves the button visible but without effect. The test is made before the
  // function is moved into the lambda.
  if (onStop) connect(stop, &QPushButton::clicked, this, [onStop = std::move(onStop)] { onStop(); });
  line->addWidget(stop, 0, Qt::AlignVCenter);
  column->addLayout(line);

  auto* bar = new QProgressBar;
  bar->setObjectName(QStringLiteral("ca_starting_progress"));
  // An equal minimum and maximum of 0 puts a `QProgressBar` into its busy, indeterminate mode.
  bar->setRange(0, 0);
  bar->setTextVisible(false);
  bar->setFixedHeight(4);
  bar->setAccessibleName(QStringLiteral("Analysis progress"));
  column->addWidget(bar);
}

QSize AnalysisStartingCard::sizeHint() const { return {kMaxWidth, QWidget::sizeHint().height()}; }

void AnalysisStartingCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Inset by `kShadow` on all sides, since a widget cannot paint its shadow outside its own
  // rectangle.
  paintFloatingSurface(painter, QRectF(rect()).adjusted(kShadow, kShadow, -kShadow, -kShadow), kRadius, palette(), kShadow);
}

} // namespace corvane
