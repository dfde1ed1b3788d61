/*
 * Small building blocks of the settings tabs: a heading in the accent colour, a note with an icon,
 * and a block that animates its maximum height to open and close. The first two are fixed once
 * built, except that the heading follows palette changes.
 */
#include "settings/ui/settings_widgets.h"

#include "app/frame/plain_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {

SettingsSectionHeading::SettingsSectionHeading(const QString& text, QWidget* parent) : QLabel(text, parent) {
  setTextFormat(Qt::PlainText);
  QFont font = this->font();
  font.setWeight(QFont::DemiBold);
  font.setPointSizeF(font.pointSizeF() * 1.1);
  setFont(font);
  applyColour();
}

void SettingsSectionHeading::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) applyColour();
}

void SettingsSectionHeading::applyColour() {
  QPalette p = palette();
  const QColor accent = p.color(QPalette::Highlight);
  // setPalette() raises another PaletteChange, which leads back here through changeEvent(); the
  // comparison ends that loop.
  if (p.color(QPalette::WindowText) != accent) {
    p.setColor(QPalette::WindowText, accent);
    setPalette(p);
  }
}

NoteCard::NoteCard(const QString& text, QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("note_card"));
  setFrameShape(QFrame::StyledPanel);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 10, 12, 10);
  auto* icon = new QLabel;
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(20, 20));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* label = plainLabel(text);
  label->setObjectName(QStringLiteral("note_card_text"));
  label->setWordWrap(true);
  row->addWidget(label, 1);
}

GrowingBlock::GrowingBlock(QWidget* parent) : QWidget(parent), growth_(this, "maximumHeight") {
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(6);
  growth_.setDuration(200);
  growth_.setEasingCurve(QEasingCurve::InOutCubic);
  // The end of the animation lifts the height limit after opening, and hides the block only once
  // it has shrunk.
  connect(&growth_, &QPropertyAnimation::finished, this, [this] {
    if (shown_) {
      setMaximumHeight(QWIDGETSIZE_MAX);  // free again to follow its content
    } else {
      hide();
    }
  });
}

void GrowingBlock::setShown(bool shown) {
  const bool settled = growth_.state() != QAbstractAnimation::Running && isHidden() != shown;
  // Does nothing when the block already is, or is on its way to, where it should be.
  if (shown == shown_ && (settled || growth_.state() == QAbstractAnimation::Running)) return;
  shown_ = shown;
  growth_.stop();
  if (!window()->isVisible()) {
    setMaximumHeight(QWIDGETSIZE_MAX);
    setVisible(shown);
    return;
  }
  // Starts from the present height, so a block reversed at 40 pixels while opening shrinks from 40
  // instead of jumping.
  const int from = isHidden() ? 0 : height();
  setMaximumHeight(from);
  show();
  growth_.setStartValue(from);
  // Wrapped notes make the height depend on the width.
  const int full = width() > 0 && hasHeightForWidth() ? heightForWidth(width()) : sizeHint().height();
  growth_.setEndValue(shown ? full : 0);
  growth_.start();
}

} // namespace corvane
