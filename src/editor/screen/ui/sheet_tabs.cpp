#include "editor/screen/ui/sheet_tabs.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QToolButton>

namespace corvane {

namespace {

constexpr int stripHeight = 40;

QString tabStyle(const QPalette& palette) {
  const QColor selected = palette.color(QPalette::Highlight);
  QColor selectedFill = selected;
  selectedFill.setAlphaF(0.18);
  QColor neutral = palette.color(QPalette::WindowText);
  neutral.setAlphaF(0.06);
  return QStringLiteral(
             "QToolButton { border: none; border-radius: 12px; padding: 4px "
             "14px; font-size: 12px;"
             " font-weight: 400; background: %1; }"
             "QToolButton:checked { font-weight: 600; background: %2; }")
      .arg(neutral.name(QColor::HexArgb), selectedFill.name(QColor::HexArgb));
}

} // namespace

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
  strip->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 4, 0, 4);
  row->setSpacing(6);
  const QString style = tabStyle(palette());
  for (int i = 0; i < sheetTitles.size(); ++i) {
    auto* tab = new QToolButton;
    tab->setObjectName(QStringLiteral("sheet_tab_%1").arg(i));
    tab->setText(sheetTitles[i]);
    tab->setCheckable(true);
    tab->setChecked(i == selectedIndex);
    tab->setStyleSheet(style);
    group_->addButton(tab, i);
    row->addWidget(tab);
  }
  row->addStretch(1);
  setWidget(strip);
  viewport()->setAutoFillBackground(false);
  connect(group_, &QButtonGroup::idClicked, this, [onSelected = std::move(onSelected)](int index) {
    if (onSelected) onSelected(index);
  });
}

int SheetTabs::selectedIndex() const { return group_->checkedId(); }

} // namespace corvane
