/*
 * Builds a button from child labels instead of painting its own text: an icon on the left, the
 * texts stacked beside it. The children let the mouse through, so the button itself gets clicks
 * and hover. applyColours runs at the end of construction and again on each palette change, since
 * the icon's pixmap and the muted labels hold colours of their own. The painting here adds only
 * the lit ground; LensOptionRow replaces it with its own.
 */
#include "analysis/runs/setup/ui/lens_tile.h"

#include "analysis/runs/setup/lens_texts.h"
#include "analysis/runs/setup/ui/lens_icons.h"
#include "app/frame/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kIconSize = 24;

QLabel* tileText(const QString& text, const QString& objectName) {
  QLabel* label = plainLabel(text);
  label->setObjectName(objectName);
  label->setWordWrap(true);
  // Taps on the text are taps on the tile.
  label->setAttribute(Qt::WA_TransparentForMouseEvents);
  return label;
}

} // namespace

LensTile::LensTile(AnalysisLens lens, bool showLevels, QWidget* parent) : QAbstractButton(parent), lens_(lens) {
  // The button's own text is not drawn by paintEvent; what is seen comes from the label child
  // below.
  setText(lensInfo(lens).label);
  setCursor(Qt::PointingHandCursor);
  // Makes Qt repaint the tile when the pointer enters or leaves, which paintEvent relies on for
  // its underMouse() check.
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  setAccessibleName(lensInfo(lens).label);
  setAccessibleDescription(lensDescription(lens));

  row_ = new QHBoxLayout(this);
  row_->setContentsMargins(12, 10, 12, 10);
  row_->setSpacing(10);
  icon_ = new QLabel;
  icon_->setObjectName(QStringLiteral("lens_icon"));
  icon_->setFixedSize(kIconSize, kIconSize);
  icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
  row_->addWidget(icon_, 0, Qt::AlignTop);

  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* label = tileText(lensInfo(lens).label, QStringLiteral("lens_label"));
  QFont semiBold = label->font();
  semiBold.setWeight(QFont::DemiBold);
  label->setFont(semiBold);
  texts->addWidget(label);
  // Labels in muted_ get the weaker text colour in applyColours; the lens's name stays out of the
  // list and keeps the normal one.
  muted_ << tileText(lensDescription(lens), QStringLiteral("lens_description"));
  texts->addWidget(muted_.back());
  if (showLevels) {
    QLabel* levels = tileText(lensLevelPath(lens), QStringLiteral("lens_levels"));
    QFont small = levels->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    levels->setFont(small);
    muted_ << levels;
    texts->addWidget(levels);
  }
  // A tile stretched to its neighbour's height keeps its texts together at the top.
  texts->addStretch(1);
  row_->addLayout(texts, 1);
  // Has to come after the icon and the labels are created, because it writes to them.
  applyColours();
}

void LensTile::applyColours() {
  // The colour is fixed in the pixmap once drawn, so a new palette needs a new pixmap.
  icon_->setPixmap(lensIcon(lens_, palette(), palette().color(QPalette::Highlight)).pixmap(kIconSize, kIconSize));
  for (QLabel* label : muted_) {
    // Only the text role is replaced; the rest of the label's palette stays. Setting it sends a
    // palette change to the label, not to this tile, so changeEvent is not entered again from
    // here.
    QPalette muted = label->palette();
    muted.setColor(QPalette::WindowText, palette().color(QPalette::PlaceholderText));
    label->setPalette(muted);
  }
}

void LensTile::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyColours();
}

void LensTile::paintEvent(QPaintEvent*) {
  // At rest nothing is painted and the parent's ground shows through. Keyboard focus lights the
  // tile just as the pointer does.
  if (!underMouse() && !hasFocus()) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter.fillPath(shape, palette().color(QPalette::AlternateBase));
}

} // namespace corvane
