/*
 * Shows the search for a node's papers in a modal dialog. The constructor builds the title bar and
 * subtitle once, while the body below them is rebuilt from the state's phase each time the state
 * signals a change. The state is owned by the dialog and deleted when it closes, so code that can
 * run later checks the guarded pointer first. openFindPapersDialog creates the dialog, waits for
 * it to close and then disposes of it.
 */
#include "articles/ui/find_papers_dialog.h"

#include "app/frame/app_dialog.h"
#include "app/frame/clamped_text.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/line_icon.h"
#include "app/frame/progress_circle.h"
#include "articles/ui/book_icon.h"
#include "articles/ui/find_papers_error_text.h"
#include "articles/ui/find_papers_message.h"
#include "articles/ui/paper_result_tile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kNormalWidth = 560;
const QMargins kOuterMargins(40, 24, 40, 24);

QLabel* bookLabel(const QPalette& palette) {
  auto* label = new QLabel;
  label->setPixmap(lineIcon(drawBook, palette, palette.color(QPalette::Highlight)).pixmap(24, 24));
  label->setFixedSize(24, 24);
  return label;
}

// The message spans the body's width: aligned, it would keep its one-line size hint and its
// wrapped text would be cut.
QWidget* atTop(QWidget* inner) {
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(inner);
  // The stretch takes the spare height, so the inner widget stays at the top and is not spread
  // over the body.
  layout->addStretch(1);
  return holder;
}

} // namespace

// The launcher is kept by reference and handed to the result tiles, so it must outlive the dialog.
FindPapersDialog::FindPapersDialog(QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts, UrlLauncher& launcher,
                                   QWidget* parent)
    : OwnerPlacedDialog(parent), launcher_(launcher) {
  setObjectName(QStringLiteral("find_papers_dialog"));
  setWindowTitle(QStringLiteral("Find papers"));
  setModal(true);
  // Creating the state can already start the search. A change it signals during construction has
  // no listener yet; the render() at the end of this constructor shows whatever phase was reached.
  auto* state = new FindPapersDialogState(std::move(texts), articleDataOn, std::move(parts), this);
  state_ = state;

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  DialogTitleBar::Options bar;
  bar.title = QStringLiteral("Find papers");
  bar.leading = bookLabel(palette());
  bar.trailing = {makeExpandButton()};
  bar.closeButton = true;
  bar.onClose = [this] { reject(); };
  auto* titleBar = new DialogTitleBar(bar);
  outer->addWidget(titleBar);
  // The node's text in one line: DialogTitleBar's subtitle allows two.
  auto* subtitle = new ClampedText(1);
  subtitle->setObjectName(QStringLiteral("find_papers_subtitle"));
  subtitle->setText(state->nodeText());
  auto* subtitleRow = new QHBoxLayout;
  subtitleRow->setContentsMargins(24, 0, 24, 8);
  subtitleRow->addWidget(subtitle);
  outer->addLayout(subtitleRow);
  outer->addWidget(dividerLine());

  bodyHolder_ = new QVBoxLayout;
  bodyHolder_->setContentsMargins(0, 0, 0, 0);
  outer->addLayout(bodyHolder_, 1);

  connect(state, &FindPapersDialogState::changed, this, &FindPapersDialog::render);
  render();
}

// QDialog's accept and reject both end in done(), so the title bar's close button comes through
// here as well.
void FindPapersDialog::done(int result) {
  // Dropping the state ends what the dialog shows: a search still under way finds it gone.
  if (state_) delete state_.data();
  QDialog::done(result);
}

void FindPapersDialog::render() {
  if (!state_) return;
  // The deletion must wait for the event loop. Retry sits inside the old body, and its click leads
  // through search() and changed() back to here, so deleting at once would destroy the button
  // while its signal is still being delivered.
  if (body_) body_->deleteLater();
  body_ = buildBody();
  bodyHolder_->addWidget(body_, 1);
}

QWidget* FindPapersDialog::buildBody() {
  // Needs a live state, which render() has checked.
  FindPapersDialogState& state = *state_;
  switch (state.phase()) {
    case FindPapersDialogState::Phase::off:
      return atTop(new FindPapersMessage(QStringLiteral("Article data is turned off — turn it on in Settings → AI.")));
    case FindPapersDialogState::Phase::running: {
      auto* progress = new ProgressCircle(36);
      progress->setObjectName(QStringLiteral("find_papers_progress"));
      auto* holder = new QWidget;
      auto* layout = new QVBoxLayout(holder);
      layout->setContentsMargins(0, 24, 0, 24);
      layout->addWidget(progress, 0, Qt::AlignHCenter);
      layout->addStretch(1);
      return holder;
    }
    case FindPapersDialogState::Phase::failed:
      return atTop(new FindPapersMessage(findPapersErrorText(state.error()), [this] {
        // The old body can outlast the state for a moment after closing, so the button checks
        // before it searches.
        if (state_) state_->search();
      }));
    case FindPapersDialogState::Phase::empty:
      return atTop(new FindPapersMessage(QStringLiteral("No papers found for “") + state.nodeText() + QStringLiteral("”.")));
    // Leaves the switch to build the result list below; the other phases have returned their own
    // widget.
    case FindPapersDialogState::Phase::found:
      break;
  }
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("find_papers_results"));
  scroll->setFrameShape(QFrame::NoFrame);
  // The list follows the viewport's width, so long titles wrap, and with the horizontal bar off
  // there is no sideways scrolling.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* list = new QWidget;
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  bool first = true;
  for (const FoundPaper& found : state.found()) {
    // Dividers go between tiles only: three papers get two.
    if (!first) column->addWidget(dividerLine());
    first = false;
    column->addWidget(new PaperResultTile(found, launcher_));
  }
  // Keeps a short list at the top, with the spare height below it.
  column->addStretch(1);
  scroll->setWidget(list);
  return scroll;
}

QSize FindPapersDialog::normalSize(QSize area) const {
  // The width is 560 unless the area less its 80 pixels of side margins is smaller: an area 1000
  // wide gives 560, one of 600 gives 520, and one of 60 gives 0 and not a negative size.
  const int width = std::max(0, std::min(kNormalWidth, area.width() - kOuterMargins.left() - kOuterMargins.right()));
  // The computed height is limited in the same way, by the area's height less 48.
  const int height = std::max(0, std::min(int(computeDialogHeight(area, 0.8, 400)), area.height() - kOuterMargins.top() - kOuterMargins.bottom()));
  return QSize(width, height);
}

QCoro::Task<> openFindPapersDialog(QWidget* from, QList<WeightedText> texts, bool articleDataOn, FindPapersParts parts,
                                   UrlLauncher& launcher) {
  // The dialog is a child of `from` and can be destroyed with it during the wait, so the pointer
  // is guarded and checked again afterwards.
  const QPointer<FindPapersDialog> dialog =
      new FindPapersDialog(std::move(texts), articleDataOn, std::move(parts), launcher, from);
  co_await dialogClosed(dialog);
  if (dialog) dialog->deleteLater();
}

} // namespace corvane
