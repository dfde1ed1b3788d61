/*
 * Lays out the find bar and keeps its widgets in step with two inputs: the state given to setState
 * and the embedding progress. Either one leads to refresh, which has findBarView combine both into
 * a view and copies that view onto the widgets. User input goes the other way, out through
 * signals; the stored search state changes only when setState is called again. The bar also
 * adjusts its own height, placeholder and palette-dependent parts as Qt events arrive.
 */
#include "editor/screen/ui/find_in_map_bar.h"

#include "app/frame/clamped_text.h"
#include "app/frame/floating_surface.h"
#include "articles/search/embedding_progress.h"
#include "editor/screen/ui/find_bar_icons.h"
#include "storage/store/ui/screen_parts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kRadius = 12;
constexpr int kProgressWidth = 96;

// The button shows only an icon, so the tooltip text doubles as the name that assistive tools read
// out. The parent owns the button.
QToolButton* iconButton(QWidget* parent, const char* name, const QString& tooltip) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setToolTip(tooltip);
  button->setAccessibleName(tooltip);
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(32, 32);
  return button;
}

QPushButton* textButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QLatin1String(name));
  button->setFlat(true);
  return button;
}

} // namespace

FindInMapBar::FindInMapBar(EmbeddingProgressNotifier* progress, QWidget* parent) : QFrame(parent), progress_(progress) {
  setObjectName(QStringLiteral("find_bar"));
  setMaximumWidth(maxWidth);
  setAttribute(Qt::WA_TranslucentBackground);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 6, 8, 8);
  column->setSpacing(2);

  auto* top = new QHBoxLayout;
  top->setSpacing(4);
  searchIcon_ = new QLabel(this);
  searchIcon_->setObjectName(QStringLiteral("find_icon"));
  searchIcon_->setFixedSize(18, 18);
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("find_query"));
  field_->setAccessibleName(QStringLiteral("Search nodes"));
  field_->setToolTip(QStringLiteral("Search nodes"));
  field_->setFrame(false);
  // Lets eventFilter see the field's focus changes, which the placeholder text depends on.
  field_->installEventFilter(this);
  clear_ = iconButton(this, "find_clear", QStringLiteral("Clear query"));
  counter_ = new QLabel(this);
  counter_->setObjectName(QStringLiteral("find_counter"));
  previous_ = iconButton(this, "find_previous", QStringLiteral("Previous result"));
  next_ = iconButton(this, "find_next", QStringLiteral("Next result"));
  top->addWidget(searchIcon_);
  top->addSpacing(4);
  top->addWidget(field_, 1);
  top->addWidget(clear_);
  top->addWidget(counter_);
  top->addWidget(previous_);
  top->addWidget(next_);
  column->addLayout(top);

  statusRow_ = new QWidget(this);
  statusRow_->setObjectName(QStringLiteral("find_status_row"));
  auto* status = new QHBoxLayout(statusRow_);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(8);
  // The progress bar and the empty space that stands in for it share one place, so the text does
  // not jump when the search settles.
  auto* progressPlace = new QWidget(statusRow_);
  progressPlace->setFixedWidth(kProgressWidth);
  progressPlace_ = new QStackedLayout(progressPlace);
  progressBar_ = new QProgressBar(progressPlace);
  progressBar_->setObjectName(QStringLiteral("find_progress"));
  progressBar_->setTextVisible(false);
  progressBar_->setFixedHeight(4);
  // The stacked layout sizes its pages to the whole place; the holder takes that size, so the 4
  // pixel bar can sit vertically centred inside it.
  auto* barHolder = new QWidget(progressPlace);
  auto* barCentre = new QVBoxLayout(barHolder);
  barCentre->setContentsMargins(0, 0, 0, 0);
  barCentre->addWidget(progressBar_, 0, Qt::AlignVCenter);
  // The order of these two pages matters: refresh selects them by index, 0 for the bar and 1 for
  // the empty space.
  progressPlace_->addWidget(barHolder);
  progressPlace_->addWidget(new QWidget(progressPlace)); // the empty space
  statusText_ = new ClampedText(2, statusRow_);
  statusText_->setObjectName(QStringLiteral("find_status_text"));
  details_ = textButton(statusRow_, "find_details", QStringLiteral("Details"));
  cancel_ = textButton(statusRow_, "find_cancel", QStringLiteral("Cancel"));
  status->addWidget(progressPlace);
  status->addWidget(statusText_, 1);
  status->addWidget(details_);
  status->addWidget(cancel_);
  column->addWidget(statusRow_);

  connect(field_, &QLineEdit::returnPressed, this, [this] { emit submitted(field_->text()); });
  connect(clear_, &QToolButton::clicked, this, [this] {
    // Emptied here because setState would leave unsubmitted text standing when the query was
    // already empty before and after.
    field_->clear();
    emit clearRequested();
  });
  connect(previous_, &QToolButton::clicked, this, &FindInMapBar::previousRequested);
  connect(next_, &QToolButton::clicked, this, &FindInMapBar::nextRequested);
  connect(cancel_, &QPushButton::clicked, this, &FindInMapBar::cancelRequested);
  connect(details_, &QPushButton::clicked, this, &FindInMapBar::detailsRequested);
  // The pointer may be null; refresh then works with a default EmbeddingProgress.
  if (progress_) connect(progress_, &EmbeddingProgressNotifier::changed, this, &FindInMapBar::refresh);

  // These three touch the widgets created above, so they run last.
  paintIcons();
  updateHint();
  refresh();
}

// With "cell" as the stored query and "cell wall" typed, another state for "cell" leaves the field
// alone, while one for "gene" replaces the text. When the field already holds the new query, as
// after a submit, it is not set again and the cursor stays put.
void FindInMapBar::setState(const FindInMapState& state) {
  // The field follows the query only when the query itself changed, so that a rebuild never takes
  // away what the user is typing.
  if (state.query != state_.query && field_->text() != state.query) {
    field_->setText(state.query);
    field_->setCursorPosition(int(state.query.size()));
  }
  // Stored after the comparison above, which needs the previous query.
  state_ = state;
  refresh();
}

void FindInMapBar::refresh() {
  const EmbeddingProgress progress = progress_ ? progress_->value() : EmbeddingProgress{};
  view_ = findBarView(state_, progress);
  clear_->setVisible(view_.clearShown);
  counter_->setVisible(!view_.counter.isEmpty());
  counter_->setText(view_.counter);
  previous_->setEnabled(view_.stepEnabled);
  next_->setEnabled(view_.stepEnabled);

  statusRow_->setVisible(view_.statusShown);
  progressPlace_->setCurrentIndex(view_.busy ? 0 : 1);
  if (view_.progressValue) {
    // The range is set again each time, since the other branch may have left it at 0 to 0. The
    // value is a fraction cut to thousandths: 0.4256 shows as 425.
    progressBar_->setRange(0, 1000);
    progressBar_->setValue(int(*view_.progressValue * 1000));
  } else {
    progressBar_->setRange(0, 0); // runs without a value
  }
  statusText_->setText(view_.statusText);
  // Set on every refresh, so the colour of an earlier error does not stay on a later text.
  statusText_->setColor(view_.statusIsError ? toneColor(Tone::error, palette()) : QColor());
  details_->setVisible(view_.detailsShown);
  cancel_->setVisible(view_.cancelShown);
}

void FindInMapBar::updateHint() {
  // The label while the field waits, the hint once it has the focus.
  field_->setPlaceholderText(field_->hasFocus() ? QStringLiteral("Press Enter to search")
                                                : QStringLiteral("Search nodes"));
}

void FindInMapBar::paintIcons() {
  searchIcon_->setPixmap(findBarIcon(FindBarIcon::search, palette()).pixmap(18, 18));
  clear_->setIcon(findBarIcon(FindBarIcon::clear, palette()));
  previous_->setIcon(findBarIcon(FindBarIcon::previous, palette()));
  next_->setIcon(findBarIcon(FindBarIcon::next, palette()));
}

bool FindInMapBar::event(QEvent* event) {
  const bool handled = QFrame::event(event);
  // Over the canvas the bar is placed, not laid out: it keeps its own height when the status row
  // comes and goes.
  if (event->type() == QEvent::LayoutRequest && parentWidget() && !isWindow()) {
    // Read after the base class has handled the request. Showing or hiding the status row changes
    // this hint; the width stays as the bar's owner set it.
    const int wanted = sizeHint().height();
    if (height() != wanted) resize(width(), wanted);
  }
  return handled;
}

bool FindInMapBar::eventFilter(QObject* watched, QEvent* event) {
  // Qt moves the focus before it sends these events, so hasFocus() in updateHint already gives the
  // new answer although the filter runs ahead of the field. The event is not consumed, and the
  // field still handles it.
  if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) updateHint();
  return QFrame::eventFilter(watched, event);
}

void FindInMapBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A bar of 680 by 60 passes on a rectangle of 676 by 56 starting at (2, 1). The layout's margins
  // are wider than these insets, which keeps the widgets inside it.
  paintFloatingSurface(painter, QRectF(rect()).adjusted(2, 1, -2, -3), kRadius, palette(), 2);
}

void FindInMapBar::changeEvent(QEvent* event) {
  QFrame::changeEvent(event);
  // Icons and error colour are derived from the palette when they are set, so both are set again
  // for the new one.
  if (event->type() == QEvent::PaletteChange) {
    paintIcons();
    refresh();
  }
}

} // namespace corvane
