/*
 * Offers the map templates as a list of self-painted buttons in a dialog and reports the chosen
 * one through a signal. pickerOptions() builds the list before the dialog's base class is
 * constructed, and the picker's constructor then finds the entries among its children and connects
 * them. Choosing an entry only emits templateChosen; the dialog is not closed here.
 */
#include "app/home/ui/template_picker.h"

#include "app/home/map_templates.h"
#include "app/frame/buttons.h"
#include "app/home/ui/home_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The switch has no default, so a compiler can warn when a new enumerator is left out. The last
// return covers values outside the enumeration.
HomeIcon iconOf(TemplateIcon icon) {
  switch (icon) {
    case TemplateIcon::schoolCap: return HomeIcon::schoolCap;
    case TemplateIcon::compass: return HomeIcon::compass;
    case TemplateIcon::openBook: return HomeIcon::openBook;
    case TemplateIcon::forkingRoute: return HomeIcon::forkingRoute;
  }
  return HomeIcon::map;
}

AppDialog::Options pickerOptions() {
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  for (const MapTemplate& mapTemplate : mapTemplates()) column->addWidget(new TemplateEntry(mapTemplate));
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("template_list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setWidget(list);
  scroll->setMaximumWidth(420);
  scroll->setMinimumWidth(420);
  // Must follow the loop, because the height comes from the entries. Four entries of 74 with gaps
  // of 6 would need 314, giving 318.
  scroll->setMinimumHeight(list->sizeHint().height() + 4);
  AppDialog::Options options;
  options.title = QStringLiteral("Start from a template");
  options.content = scroll;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("template_cancel"))};
  return options;
}

} // namespace

TemplateEntry::TemplateEntry(const MapTemplate& mapTemplate, QWidget* parent)
    : QAbstractButton(parent), template_(mapTemplate),
      icon_(homeIcon(iconOf(mapTemplate.icon), palette(), palette().color(QPalette::Highlight))) {
  setObjectName(QStringLiteral("template_") + mapTemplate.id);
  setText(mapTemplate.title);
  setToolTip(mapTemplate.description);
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);  // repainted as the pointer comes and goes
}

// Room for a title line and two description lines. The 26 is 10 above, 2 between and 14 below, so
// a line height of 16 gives 74.
QSize TemplateEntry::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(420, metrics.height() * 3 + 26);
}

void TemplateEntry::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  // Keyboard focus gets the same fill as the pointer, so the focused entry can be seen.
  painter.fillPath(shape, underMouse() || hasFocus() ? palette().color(QPalette::AlternateBase) : palette().color(QPalette::Base));
  painter.setPen(palette().color(QPalette::Midlight));
  painter.drawPath(shape);
  icon_.paint(&painter, QRect(14, height() / 2 - 14, 28, 28));
  QFont titleFont = font();
  titleFont.setWeight(QFont::DemiBold);
  const QFontMetrics titleMetrics(titleFont);
  // The icon spans 14 to 42, which leaves a gap of 14 before the text.
  const int left = 56;
  const int width = this->width() - left - 12;
  const int top = 10;
  painter.setFont(titleFont);
  painter.setPen(palette().color(QPalette::Text));
  painter.drawText(QRect(left, top, width, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   titleMetrics.elidedText(template_.title, Qt::ElideRight, width));
  // The description may take two lines.
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::PlaceholderText));
  const QFontMetrics metrics(font());
  // Text beyond two lines is clipped; the tooltip holds the full description.
  painter.drawText(QRect(left, top + titleMetrics.height() + 2, width, metrics.height() * 2),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, template_.description);
}

TemplatePicker::TemplatePicker(QWidget* parent) : AppDialog(pickerOptions(), parent) {
  setObjectName(QStringLiteral("template_picker"));
  // The search is recursive and reaches into the scroll area, but it depends on the base
  // constructor having put the content into the dialog.
  for (auto* entry : findChildren<TemplateEntry*>()) {
    connect(entry, &TemplateEntry::clicked, this, [this, entry] { emit templateChosen(entry->mapTemplate()); });
  }
  // The name must match the one given in pickerOptions().
  connect(findChild<QPushButton*>(QStringLiteral("template_cancel")), &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace corvane
