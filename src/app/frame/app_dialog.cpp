/*
 * Builds the common dialog frame from nested layouts: title row, padded content, dividers and a
 * wrapping row of buttons. The AppDialog constructor assembles the parts once from its options,
 * and the helpers here are also usable alone by other screens. Widgets are created without a
 * parent and gain one when their layout is placed, so the finished dialog owns them. Colours are
 * taken from the palette at construction.
 */
#include "app/frame/app_dialog.h"

#include "app/frame/clamped_text.h"
#include "app/frame/flow_layout.h"
#include "app/frame/plain_text.h"
#include "app/frame/scroll_edge_tracker.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QFont titleFont(const QFont& base) {
  QFont font = base;
  // A 10 pt base gives a 13.5 pt title. The base must be sized in points, because `pointSizeF()`
  // is -1 for a font sized in pixels.
  font.setPointSizeF(base.pointSizeF() * 1.35);
  font.setWeight(QFont::Medium);
  return font;
}

// The buttons in a wrapping row aligned at the end, 8 apart and 4 between rows.
QWidget* actionRow(const QList<QPushButton*>& buttons) {
  auto* holder = new QWidget;
  auto* flow = new FlowLayout(holder, 8, 4, Qt::AlignRight);
  flow->setContentsMargins(24, 12, 24, 12);
  for (auto* button : buttons) {
    sizeActionButton(button);
    flow->addWidget(button);
  }
  return holder;
}

} // namespace

void sizeActionButton(QPushButton* button) { button->setMinimumSize(64, 40); }

QFrame* dividerLine() {
  auto* line = new QFrame;
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setFixedHeight(1);
  // A faint line in the text colour, so that it reads the same on light and dark surfaces.
  QPalette palette = line->palette();
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.15);
  // A plain QFrame line is drawn in the WindowText colour, so changing that role is enough to fade
  // it.
  palette.setColor(QPalette::WindowText, color);
  line->setPalette(palette);
  return line;
}

QFrame* scrollEdgeDivider(QScrollArea* scroll) {
  QFrame* line = dividerLine();
  line->setObjectName(QStringLiteral("scroll_edge_divider"));
  QSizePolicy policy = line->sizePolicy();
  // Hidden widgets normally give up their place in a layout; this keeps the one pixel reserved.
  policy.setRetainSizeWhenHidden(true);
  line->setSizePolicy(policy);
  auto* edges = new ScrollEdgeNotifier(line);
  new ScrollEdgeTracker(edges, scroll);
  QScrollBar* bar = scroll->verticalScrollBar();
  // The signal below reports only later changes, so the starting state is read from the scroll bar
  // and applied directly.
  edges->setValue(scrollEdgesAt(bar->value(), bar->minimum(), bar->maximum()));
  line->setHidden(edges->value().atTop);
  // With `line` as the context object the connection ends when the line is destroyed, so the
  // lambda never uses a dead pointer.
  QObject::connect(edges, &ScrollEdgeNotifier::changed, line, [line](ScrollEdges value) { line->setHidden(value.atTop); });
  return line;
}

DialogTitleBar::DialogTitleBar(Options options, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dialog_title_bar"));
  setMinimumHeight(56);
  auto* row = new QHBoxLayout(this);
  // The close button sits 12 from the right edge; without it the last element keeps the usual 24.
  row->setContentsMargins(24, 4, options.closeButton ? 12 : 24, 4);
  row->setSpacing(0);
  if (options.leading) {
    row->addWidget(options.leading);
    row->addSpacing(12);
  }
  if (options.titleWidget) row->addWidget(options.titleWidget);
  // The label is added even when the title is empty: its stretch takes the free width and pushes
  // the trailing elements and the close button to the end.
  auto* title = plainLabel(options.title);
  title->setObjectName(QStringLiteral("dialog_title"));
  title->setFont(titleFont(font()));
  title->setContentsMargins(0, 8, 0, 8);
  title->setWordWrap(true);
  if (options.subtitle.isEmpty()) {
    row->addWidget(title, 1);
  } else {
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 8);
    // The title's lower margin shrinks from 8 to 2 and the column carries the 8 instead, which
    // keeps title and subtitle together.
    title->setContentsMargins(0, 8, 0, 2);
    column->addWidget(title);
    auto* subtitle = new ClampedText(2);
    subtitle->setObjectName(QStringLiteral("dialog_subtitle"));
    subtitle->setText(options.subtitle);
    QColor muted = palette().color(QPalette::WindowText);
    muted.setAlphaF(0.7);
    subtitle->setColor(muted);
    column->addWidget(subtitle);
    row->addLayout(column, 1);
  }
  for (auto* element : options.trailing) row->addWidget(element);
  if (options.closeButton) {
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("dialog_close"));
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    // A given `onClose` replaces the default entirely, so it has to close the dialog itself if
    // that is wanted. The window is looked up at the click, which lets the bar be built before it
    // is placed in a dialog.
    connect(close, &QToolButton::clicked, this, [this, onClose = options.onClose] {
      if (onClose) {
        onClose();
      } else if (auto* dialog = qobject_cast<QDialog*>(window())) {
        dialog->reject();
      }
    });
    row->addWidget(close);
  }
}

DialogActionBar::DialogActionBar(QList<QPushButton*> buttons, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("dialog_action_bar"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(dividerLine());
  column->addWidget(actionRow(buttons));
}

QMargins AppDialog::contentPadding(bool hasTitle, bool hasTitleBar) {
  const int top = !hasTitleBar ? 24 : (hasTitle ? 0 : 8);
  return {24, top, 24, 16};
}

AppDialog::AppDialog(Options options, QWidget* parent)
    : QDialog(parent), content_(options.content), insetPadding_(options.insetPadding) {
  setObjectName(QStringLiteral("app_dialog"));
  if (!options.title.isEmpty()) setWindowTitle(options.title);
  // A title widget without any text also counts as a title, so the content then gets no extra
  // space above it.
  const bool hasTitle = !options.title.isEmpty() || options.titleWidget;
  const bool hasTitleBar = hasTitle || options.closeButton;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  auto* padded = new QWidget;
  auto* paddedLayout = new QVBoxLayout(padded);
  paddedLayout->setContentsMargins(contentPadding(hasTitle, hasTitleBar));
  if (options.content) paddedLayout->addWidget(options.content);

  DialogTitleBar* titleBar = nullptr;
  if (hasTitleBar) {
    // The values follow the field order of `Options`: no leading or trailing elements, and an
    // empty `onClose`, so the close button rejects this dialog.
    titleBar = new DialogTitleBar({options.title, options.titleWidget, nullptr, {}, options.closeButton, {}});
  }
  // Here the title scrolls away with the content, and `scrollingContent` is ignored because no
  // edge divider is made. The final divider and the buttons are added outside the scroll area and
  // stay visible.
  if (options.scrollTogether) {
    auto* column = new QWidget;
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    if (titleBar) columnLayout->addWidget(titleBar);
    columnLayout->addWidget(padded);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(column);
    outer->addWidget(scroll, 1);
  } else {
    if (titleBar) outer->addWidget(titleBar);
    // Added between title bar and content, and only when both a bar and a separately scrolling
    // part exist.
    if (titleBar && options.scrollingContent) outer->addWidget(scrollEdgeDivider(options.scrollingContent));
    outer->addWidget(padded, 1);
  }
  // This divider is drawn even when there are no actions.
  outer->addWidget(dividerLine());
  if (!options.actions.isEmpty()) outer->addWidget(actionRow(options.actions));
}

ExpandToggleButton::ExpandToggleButton(bool expanded, std::function<void(bool)> onChanged, QWidget* parent)
    : QToolButton(parent), expanded_(expanded) {
  setObjectName(QStringLiteral("expand_toggle"));
  setAutoRaise(true);
  setIconSize(QSize(18, 18));
  setExpanded(expanded);
  // The callback gets the wanted state, but the button does not switch itself. From the normal
  // size a click calls `onChanged(true)`, and the icon changes only once the owner calls
  // `setExpanded(true)`. An empty callback would throw at the click.
  connect(this, &QToolButton::clicked, this, [this, onChanged = std::move(onChanged)] { onChanged(!expanded_); });
}

void ExpandToggleButton::setExpanded(bool expanded) {
  expanded_ = expanded;
  setIcon(style()->standardIcon(expanded ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
  // Icon and tooltip describe what the next click does, not the present state.
  setToolTip(expanded ? QStringLiteral("Restore size") : QStringLiteral("Expand to window"));
}

} // namespace corvane
