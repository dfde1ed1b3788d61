/*
 * Shows papers as tappable entries in a body that slides open and shut under a header button. The
 * button's checked state is the only record of whether the list is open: a click, or a setOpen
 * call that changes the state, goes through its toggled signal before the height animation starts.
 * When the animation ends, the body is left either unlimited in height or hidden.
 */
#include "articles/ui/sources_list.h"

#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"
#include "articles/ui/book_icon.h"
#include "articles/ui/link_text_style.h"
#include "platform/url_launcher.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {
namespace {

constexpr int kResizeMs = 200;

// One dense entry that opens its paper when tapped.
class SourceEntry : public QWidget {
 public:
  SourceEntry(const PaperSource& source, UrlLauncher& launcher, QWidget* parent) : QWidget(parent), source_(source), launcher_(launcher) {
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->setSpacing(0);
    title = plainLabel(source.title, this);
    title->setWordWrap(true);
    id = plainLabel(QStringLiteral("arXiv:") + source.arxivId, this);
    QFont small = id->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    id->setFont(small);
    layout->addWidget(title);
    layout->addWidget(id);
  }

  QLabel* title = nullptr;
  QLabel* id = nullptr;

 protected:
  // Opens the paper only on a left release still inside the entry, so dragging off before letting
  // go cancels the tap.
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) launcher_.launch(QUrl(source_.url));
  }

 private:
  PaperSource source_;
  UrlLauncher& launcher_;
};

} // namespace

SourcesList::SourcesList(QList<PaperSource> sources, UrlLauncher& launcher, QWidget* parent)
    : QWidget(parent), sources_(std::move(sources)), launcher_(launcher) {
  setObjectName(QStringLiteral("research_sources"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  header_ = new QToolButton(this);
  header_->setText(QStringLiteral("Sources (%1)").arg(sources_.size()));
  header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  header_->setAutoRaise(true);
  header_->setCheckable(true);
  layout->addWidget(header_);
  body_ = new QWidget(this);
  auto* list = new QVBoxLayout(body_);
  list->setContentsMargins(28, 0, 0, 4);
  list->setSpacing(4);
  for (const PaperSource& source : sources_) {
    auto* entry = new SourceEntry(source, launcher_, body_);
    list->addWidget(entry);
    entries_ << entry;
  }
  layout->addWidget(body_);
  sizeAnimation_ = new QPropertyAnimation(body_, "maximumHeight", this);
  sizeAnimation_->setDuration(kResizeMs);
  // After opening, the limit is lifted so that titles wrapping to more lines later are not cut off
  // at the height measured earlier. A stop() in mid-run does not emit finished, so an interrupted
  // run settles nothing.
  connect(sizeAnimation_, &QPropertyAnimation::finished, this, [this] {
    if (isOpen()) body_->setMaximumHeight(QWIDGETSIZE_MAX);
    else body_->hide();
  });
  connect(header_, &QToolButton::toggled, this, &SourcesList::setOpen);
  // Closed at once, without animation, to match the button, which starts unchecked.
  body_->setMaximumHeight(0);
  body_->hide();
  refreshStyles();
}

bool SourcesList::isOpen() const { return header_->isChecked(); }

void SourcesList::setOpen(bool open) {
  if (header_->isChecked() != open) {
    header_->setChecked(open);  // comes back here through `toggled`
    return;
  }
  sizeAnimation_->stop();
  body_->show();
  const int full = body_->sizeHint().height();
  // Closing starts from the visible height: reversed at 40 of 100, it runs from 40 to 0. Starting
  // from the lifted limit instead would spend nearly the whole run far above the real height, with
  // no movement to see.
  sizeAnimation_->setStartValue(open ? 0 : std::min(body_->height(), full));
  sizeAnimation_->setEndValue(open ? full : 0);
  sizeAnimation_->start();
}

void SourcesList::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshStyles();
}

void SourcesList::refreshStyles() {
  header_->setIcon(lineIcon(drawBook, palette()));
  const QTextCharFormat link = linkTextStyle(palette());
  for (QWidget* widget : entries_) {
    // The cast holds because the constructor puts nothing but SourceEntry objects into entries_.
    auto* entry = static_cast<SourceEntry*>(widget);
    applyTextStyle(*entry->title, link);
    applyTextStyle(*entry->id, link);
  }
}

} // namespace corvane
