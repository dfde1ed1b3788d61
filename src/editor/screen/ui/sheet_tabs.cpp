/*
 * Draws the sheet tabs and keeps exactly one of them selected through a button group whose ids are
 * the sheet indexes. A click goes from the tab to the group, which unchecks the previous tab and
 * reports the index to the callback; both tabs see their checked state toggle and fade to their
 * new fill. Selecting from code takes the same path except for the callback.
 */
#include "editor/screen/ui/sheet_tabs.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace corvane {

namespace {

constexpr int stripHeight = 40;
constexpr int tabHeight = 28;
constexpr double radius = 12;
constexpr int padding = 14;

} // namespace

SheetTab::SheetTab(const QString& title, QWidget* parent) : QAbstractButton(parent) {
  setText(title);
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  // The first fill is set directly, so a new tab appears in its colour without an animation.
  fill_ = targetFill();
  animation_.setDuration(animationMs);
  connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    fill_ = value.value<QColor>();
    update();
  });
  // Starts from the colour shown at this moment, so a tab toggled again halfway through a fade
  // turns back without a jump.
  connect(this, &QAbstractButton::toggled, this, [this] {
    animation_.stop();
    animation_.setStartValue(fill_);
    animation_.setEndValue(targetFill());
    animation_.start();
    updateGeometry(); // the label's weight changes its width
  });
}

// Both fills are palette colours made nearly transparent, 18 % of the highlight or 6 % of the text
// colour, so they follow the theme and let the background show through.
QColor SheetTab::targetFill() const {
  if (isChecked()) {
    QColor selected = palette().color(QPalette::Highlight);
    selected.setAlphaF(0.18);
    return selected;
  }
  QColor neutral = palette().color(QPalette::WindowText);
  neutral.setAlphaF(0.06);
  return neutral;
}

QFont SheetTab::labelFont() const {
  QFont font = this->font();
  font.setPixelSize(12);
  font.setWeight(isChecked() ? QFont::DemiBold : QFont::Normal);
  return font;
}

QSize SheetTab::sizeHint() const {
  // Wide enough for the bold label, so that selecting a tab never moves the others.
  QFont bold = labelFont();
  bold.setWeight(QFont::DemiBold);
  // A bold label 50 px wide gives a tab of 50 + 2 * 14 = 78 px.
  return {QFontMetrics(bold).horizontalAdvance(text()) + 2 * padding, tabHeight};
}

void SheetTab::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill_);
  painter.drawRoundedRect(QRectF(rect()), radius, radius);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(labelFont());
  painter.drawText(rect(), Qt::AlignCenter, text());
}

// A running animation still holds colours of the old palette, so it is stopped and the fill jumps
// to the new one.
void SheetTab::changeEvent(QEvent* event) {
  if (event->type() == QEvent::PaletteChange) {
    animation_.stop();
    fill_ = targetFill();
    update();
  }
  QAbstractButton::changeEvent(event);
}

SheetTabs::SheetTabs(const QStringList& sheetTitles, int selectedIndex, std::function<void(int)> onSelected,
                     QWidget* parent)
    : QScrollArea(parent), titles_(sheetTitles), group_(new QButtonGroup(this)) {
  setObjectName(QStringLiteral("sheet_tabs"));
  setFrameShape(QFrame::NoFrame);
  setFixedHeight(stripHeight);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(true);
  auto* strip = new QWidget;
  auto* row = new QHBoxLayout(strip);
  // The margins fill the strip's height exactly: 6 + 28 + 6 = 40 px. A change to one of these
  // numbers needs a change to the others.
  row->setContentsMargins(0, 6, 0, 6);
  row->setSpacing(6);
  for (int i = 0; i < sheetTitles.size(); ++i) {
    auto* tab = new SheetTab(sheetTitles[i]);
    tab->setObjectName(QStringLiteral("sheet_tab_%1").arg(i));
    // The id given here is what selectedIndex() returns and what the callback receives, so it must
    // stay the position in the title list.
    group_->addButton(tab, i);
    row->addWidget(tab);
  }
  // Takes up the spare width, so that few tabs stay at the start of the strip instead of spreading
  // out.
  row->addStretch(1);
  setWidget(strip);
  viewport()->setAutoFillBackground(false);
  strip->setAutoFillBackground(false);
  setSelectedIndex(selectedIndex);
  // idClicked follows clicks only, so setSelectedIndex() never calls back and cannot start a loop
  // with its caller. A click on the tab already selected is reported too.
  connect(group_, &QButtonGroup::idClicked, this, [onSelected = std::move(onSelected)](int index) {
    if (onSelected) onSelected(index);
  });
}

// The result is -1 while no tab is checked, as with an empty title list.
int SheetTabs::selectedIndex() const { return group_->checkedId(); }

// An index without a tab is ignored and the selection stays as it was.
void SheetTabs::setSelectedIndex(int index) {
  if (QAbstractButton* tab = group_->button(index)) tab->setChecked(true);
}

} // namespace corvane
