/*
 * Lays out an icon, a heading, a hint and two buttons as a column in a scroll area, and passes the
 * clicks on as signals for its user to act on.
 */
#include "app/home/ui/empty_library_view.h"

#include "app/frame/buttons.h"
#include "app/home/ui/home_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

EmptyLibraryView::EmptyLibraryView(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("empty_library"));
  setFrameShape(QFrame::NoFrame);
  // Lets the page grow with the viewport, which gives the stretches at both ends of the column
  // room to centre the content.
  setWidgetResizable(true);
  auto* page = new QWidget;
  page->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->setSpacing(10);
  column->addStretch(1);
  auto* icon = new QLabel;
  QColor tint = palette().color(QPalette::Highlight);
  icon->setPixmap(homeIcon(HomeIcon::bigMap, palette(), tint).pixmap(64, 64));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* heading = new QLabel(QStringLiteral("No mind maps yet"));
  heading->setObjectName(QStringLiteral("empty_state_title"));
  setHeadingFont(heading, 1.35);
  column->addWidget(heading, 0, Qt::AlignHCenter);
  auto* hint = new QLabel(QStringLiteral("Start from a template, or import a .mm / .xmind file"));
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignCenter);
  QPalette muted = hint->palette();
  // Changes a copy of the label's palette, so the fainter colour applies to this hint alone.
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  hint->setPalette(muted);
  // Added without an alignment, unlike the other items, so that the label gets the full column
  // width to wrap in.
  column->addWidget(hint);
  column->addSpacing(8);
  auto* useTemplate = filledButton(QStringLiteral("Start from a template"), QStringLiteral("empty_state_use_template"));
  column->addWidget(useTemplate, 0, Qt::AlignHCenter);
  // The doubled ampersand shows as one; a single one would mark a shortcut key.
  auto* quickStart = textButton(QStringLiteral("New here? Features && setup"), QStringLiteral("empty_state_quick_start"));
  column->addWidget(quickStart, 0, Qt::AlignHCenter);
  column->addStretch(1);
  // Handed over once its layout is filled; the scroll area owns the page from here on.
  setWidget(page);
  connect(useTemplate, &QPushButton::clicked, this, &EmptyLibraryView::templateRequested);
  connect(quickStart, &QPushButton::clicked, this, &EmptyLibraryView::quickStartRequested);
}

} // namespace corvane
