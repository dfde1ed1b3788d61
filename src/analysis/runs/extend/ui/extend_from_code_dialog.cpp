/*
 * Shows one extend from code as a modal-style view over a state object that does the work. The
 * buttons call the state, and each change it signals makes the dialog throw away its scrolled body
 * and build a new one from the state's current values; the title above the body stays. The first
 * run is queued when the dialog is first shown, and closing or destroying the dialog closes the
 * state. The coroutine at the end gets consent first, then creates the dialog, waits for it to
 * close and disposes of it.
 */
#include "analysis/runs/extend/ui/extend_from_code_dialog.h"

#include "ai/map/activity/ui/ai_waiting_row.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "ai/providers/ui/ai_job_blocker_banner.h"
#include "analysis/runs/actions/follow_up_check.h"
#include "analysis/runs/extend/extend_from_code_texts.h"
#include "analysis/runs/extend/ui/extend_from_code_icons.h"
#include "analysis/runs/setup/ui/confirm_code_leaves_computer.h"
#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/line_icon.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "model/html_subset_text.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace corvane {

namespace {

constexpr int kMaxWidth = 600;
constexpr double kMaxHeightShare = 0.85;

QLabel* iconLabel(void (*draw)(QPainter&), const QPalette& palette, int size = 16) {
  auto* icon = new QLabel;
  icon->setPixmap(lineIcon(draw, palette).pixmap(size, size));
  icon->setAlignment(Qt::AlignTop);
  return icon;
}

QLabel* headerIcon() {
  QLabel* icon = iconLabel(drawCodeBrackets, QGuiApplication::palette(), 20);
  icon->setAlignment(Qt::AlignCenter);
  return icon;
}

QLabel* wrapped(const QString& text, const QString& key = {}) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  if (!key.isEmpty()) label->setObjectName(key);
  return label;
}

// The placeholder colour is taken from the label's own palette when the line is made, so it fits
// the theme in use at that moment.
QLabel* mutedLine(const QString& text) {
  QLabel* label = wrapped(text);
  QPalette muted = label->palette();
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  label->setPalette(muted);
  return label;
}

// One row of the proposal list: an icon, the title and, when there is one, a second line under it.
QWidget* proposalRow(const QString& key, void (*draw)(QPainter&), const QString& title, const QString& below,
                     const QPalette& palette) {
  auto* row = new QWidget;
  row->setObjectName(key);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 2, 0, 2);
  line->addWidget(iconLabel(draw, palette));
  auto* texts = new QVBoxLayout;
  texts->setSpacing(0);
  texts->addWidget(wrapped(title));
  if (!below.isEmpty()) texts->addWidget(mutedLine(below));
  // The stretch gives the texts all the width the icon leaves, which the wrapped labels need to
  // break their lines sensibly.
  line->addLayout(texts, 1);
  return row;
}

QLabel* sectionHeading(const QString& text) {
  QLabel* heading = wrapped(text);
  setHeadingFont(heading, 1.0);
  return heading;
}

// Only the scroll area gets a stretch, so it takes the spare height while the node's title, cut to
// two lines, stays in view above it.
QWidget* dialogContent(const MapNode& node, QScrollArea* scroll) {
  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  auto* title = new ClampedText(2);
  title->setObjectName(QStringLiteral("extend-code-node"));
  title->setText(htmlToPlainText(node.text, true));
  column->addWidget(title);
  column->addWidget(scroll, 1);
  return content;
}

AppDialog::Options dialogOptions(QWidget* content, QScrollArea* scroll, QList<QPushButton*> actions, QWidget* icon) {
  AppDialog::Options options;
  options.title = QStringLiteral("Extend from code");
  options.titleWidget = icon;
  options.content = content;
  options.scrollingContent = scroll;
  options.actions = std::move(actions);
  return options;
}

QScrollArea* bodyScroll() {
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("extend-code-body"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  return scroll;
}

} // namespace

// Delegates so that one scroll area can be created first and then reach both the base class
// options and the scroll_ member.
ExtendFromCodeDialog::ExtendFromCodeDialog(ExtendFromCodeDialogServices services, const MapDocument& map,
                                           QString sheetId, const MapNode& node, QWidget* parent)
    : ExtendFromCodeDialog(std::move(services), map, node, bodyScroll(), parent) {
  Q_UNUSED(sheetId);
}

// The content and both buttons must exist before the base class is constructed, so they are made
// inside its initializer. The state comes after it, as a child of this dialog.
ExtendFromCodeDialog::ExtendFromCodeDialog(ExtendFromCodeDialogServices services, const MapDocument& map,
                                           const MapNode& node, QScrollArea* scroll, QWidget* parent)
    : AppDialog(dialogOptions(dialogContent(node, scroll), scroll,
                              {outlinedButton(QStringLiteral("Cancel"), QStringLiteral("extend-code-cancel")),
                               new BusyButton(QStringLiteral("Accept"))},
                              headerIcon()),
                parent),
      state_(new ExtendFromCodeDialogState(std::move(services), map.id, node.id, this)),
      scroll_(scroll) {
  setObjectName(QStringLiteral("extend-code-dialog"));
  runDiagnostics_ = state_->runDiagnostics();
  // The buttons were handed straight to the base class, so they are looked up again here. Accept
  // is found by its type alone, which has to happen before the first rebuild() adds other widgets.
  cancel_ = findChild<QPushButton*>(QStringLiteral("extend-code-cancel"));
  accept_ = findChild<BusyButton*>();
  accept_->setObjectName(QStringLiteral("extend-code-accept"));
  makeFilled(accept_);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(accept_, &QPushButton::clicked, state_, &ExtendFromCodeDialogState::apply);
  connect(state_, &ExtendFromCodeDialogState::changed, this, &ExtendFromCodeDialog::rebuild);
  connect(state_, &ExtendFromCodeDialogState::finished, this, &QDialog::accept);

  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  // An available height of 1000 gives 850. Without a screen to ask, 700 is used.
  const int maxHeight = screen ? int(std::floor(screen->availableGeometry().height() * kMaxHeightShare)) : 700;
  setMaximumSize(kMaxWidth, maxHeight);
  // Leaves 32 pixels beside the parent window but stays between 320 and 600: a window 500 wide
  // gives 468, one 300 wide gives 320, and one 1200 wide gives 600.
  const int width = parent ? std::min(kMaxWidth, std::max(320, parent->window()->width() - 32)) : kMaxWidth;
  resize(width, std::min(maxHeight, 420));
  // Fills the body before any run has started, so the dialog opens with the preparing line instead
  // of an empty area.
  rebuild();
}

// Covers a dialog that is deleted without passing through done(), for example together with its
// parent. The state is a child object, which QObject destroys only after this body has run, so the
// pointer is still valid here.
ExtendFromCodeDialog::~ExtendFromCodeDialog() { state_->close(); }

// QDialog's accept() and reject() both end here, so Cancel and a finished apply share this path.
// The state is closed first, so that it is already quiet when the base class reports the result.
void ExtendFromCodeDialog::done(int result) {
  state_->close();
  AppDialog::done(result);
}

void ExtendFromCodeDialog::showEvent(QShowEvent* event) {
  AppDialog::showEvent(event);
  // Qt sends a show event again whenever a hidden dialog is shown, so the flag keeps the automatic
  // start to one. Later runs come from the retry buttons.
  if (started_) return;
  started_ = true;
  // After the first frame, so the dialog is up before the model is asked.
  QTimer::singleShot(0, state_, &ExtendFromCodeDialogState::run);
}

void ExtendFromCodeDialog::rebuild() {
  // Read before the swap, because setWidget() puts the scroll bar back to the top.
  const int scrolled = scroll_->verticalScrollBar()->value();
  QWidget* body = bodyWidget();
  body_ = body;
  // The scroll area takes ownership of the new body and deletes the previous one. Pointers to
  // widgets inside a body must therefore not be kept across a rebuild.
  scroll_->setWidget(body);
  // The scroll bar clamps the old offset to its current range, so a shorter body cannot be
  // scrolled past its end.
  scroll_->verticalScrollBar()->setValue(scrolled);

  // The button says Discard only while there are proposals to lose. Its action is the same under
  // both names.
  const bool proposals = state_->answer() && std::holds_alternative<ManualProposals>(*state_->answer());
  cancel_->setText(proposals ? QStringLiteral("Discard") : QStringLiteral("Cancel"));
  accept_->setBusy(state_->applying());
  accept_->setEnabled(state_->canAccept());
}

QWidget* ExtendFromCodeDialog::bodyWidget() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 8, 0, 8);
  // After a stop the answer reads as stopped at once, while the run may still be winding down.
  // Without this check the waiting row would stay until the run had really ended.
  const bool stopped = state_->answer() && std::holds_alternative<ManualStopped>(*state_->answer());
  // The order decides what wins when several values are set: a blocker hides everything else, a
  // live run hides an older refusal or answer, and a refusal hides an answer.
  if (state_->blocker()) {
    column->addWidget(new AiJobBlockerBanner(*state_->blocker()));
  } else if (state_->running() && !stopped) {
    column->addWidget(waitingBlock());
  } else if (state_->refusal()) {
    column->addWidget(refusalBlock(*state_->refusal()));
  } else if (!state_->answer()) {
    // Nothing has run yet, as between construction and the first queued run. No folder name is
    // needed for this text.
    column->addWidget(wrapped(extend_text::waitingStatus(false, {}), QStringLiteral("extend-code-preparing")));
  } else {
    column->addWidget(answerWidget(*state_->answer()));
  }
  // The stretch takes up the remaining height, so short content stays at the top.
  column->addStretch(1);
  return body;
}

QWidget* ExtendFromCodeDialog::waitingBlock() {
  auto* block = new QWidget;
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  AiWaitingRow::Options options;
  // Whether a session exists picks the text: the project is still being prepared without one, and
  // its code is being read with one.
  options.status = extend_text::waitingStatus(state_->hasSession(), state_->projectFolderName());
  // The callback is handed to another widget, so it holds a guarded pointer and does nothing once
  // the state is gone.
  options.stop = [state = QPointer(state_)] {
    if (state) state->stop();
  };
  options.start = state_->startedAt();
  column->addWidget(new AiWaitingRow(std::move(options)));
  // The line appears only after a tool call has left its text, so a run that has used no tool
  // shows just the waiting row.
  if (state_->lastToolText()) {
    QLabel* tools = mutedLine(extend_text::toolLine(state_->toolCalls(), *state_->lastToolText()));
    tools->setObjectName(QStringLiteral("extend-code-tools"));
    column->addWidget(tools);
  }
  return block;
}

QWidget* ExtendFromCodeDialog::refusalBlock(const QString& text) {
  auto* block = new QWidget;
  block->setObjectName(QStringLiteral("extend-code-refusal"));
  auto* column = new QVBoxLayout(block);
  column->setContentsMargins(0, 0, 0, 0);
  auto* line = new QHBoxLayout;
  line->addWidget(iconLabel(drawInfoCircle, palette()));
  line->addWidget(wrapped(text), 1);
  column->addLayout(line);
  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  // The choice of a new folder depends on the refusal's text being recognised, as no separate code
  // comes with it. A change to that message has to keep the check matching, or the button
  // disappears. Trying again is offered for every refusal.
  if (isFolderMovedMessage(text)) {
    QPushButton* relocate = textButton(QStringLiteral("Choose the new location\u2026"), QStringLiteral("extend-code-relocate"));
    connect(relocate, &QPushButton::clicked, state_, &ExtendFromCodeDialogState::relocateFolder);
    actions->addWidget(relocate);
  }
  QPushButton* retry = textButton(QStringLiteral("Try again"), QStringLiteral("extend-code-retry"));
  connect(retry, &QPushButton::clicked, state_, &ExtendFromCodeDialogState::run);
  actions->addWidget(retry);
  column->addLayout(actions);
  return block;
}

QWidget* ExtendFromCodeDialog::answerWidget(const ManualAnswer& answer) {
  const auto retry = [state = QPointer(state_)] {
    if (state) state->run();
  };
  std::function<void()> diagnostics;
  // Stays empty when the services gave no diagnostics function, so the card receives an empty
  // callback instead of one that would call nothing.
  if (runDiagnostics_) diagnostics = [this] { runDiagnostics_(this); };
  if (std::holds_alternative<ManualStopped>(answer))
    return new AiFailureCard(QStringLiteral("Stopped."), {}, {retry, diagnostics});
  if (const auto* refused = std::get_if<ManualRefused>(&answer))
    return new AiFailureCard(refused->message, refused->detail.value_or(QString()), {retry, diagnostics});
  if (const auto* leaf = std::get_if<ManualLeaf>(&answer))
    return wrapped(extend_text::leafLine(leaf->reason), QStringLiteral("extend-code-leaf"));
  // Proposals are the only kind left at this point. An answer kind added to the variant needs its
  // own branch above, since std::get throws on any other alternative.
  return proposalList(std::get<ManualProposals>(answer));
}

QWidget* ExtendFromCodeDialog::proposalList(const ManualProposals& proposals) {
  // Returning here also skips the lines on left-out children, cleared marks and children already
  // as found; those appear only below a list.
  if (!extend_text::showsList(proposals))
    return wrapped(extend_text::nothingNewLine(), QStringLiteral("extend-code-nothing-new"));
  auto* list = new QWidget;
  list->setObjectName(QStringLiteral("extend-code-proposals"));
  auto* column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  const QPalette shown = palette();
  if (!proposals.toAdd.empty()) {
    column->addWidget(sectionHeading(extend_text::addHeading(int(proposals.toAdd.size()))));
    // The child's key is part of the row's object name, so a single row can be looked up by it.
    for (const ProposedChild& child : proposals.toAdd)
      column->addWidget(proposalRow(QStringLiteral("extend-code-add-") + child.key, drawPlus, child.title, child.detail, shown));
  }
  if (!proposals.toUpdate.isEmpty()) {
    column->addWidget(sectionHeading(extend_text::updateHeading(int(proposals.toUpdate.size()))));
    for (const ManualUpdate& update : proposals.toUpdate)
      column->addWidget(proposalRow(QStringLiteral("extend-code-update-") + update.key, drawPencil, update.currentTitle,
                                    extend_text::updateChanges(update), shown));
  }
  if (!proposals.kept.isEmpty()) {
    column->addWidget(sectionHeading(extend_text::keptHeading(int(proposals.kept.size()))));
    for (const ManualKept& kept : proposals.kept)
      column->addWidget(proposalRow(QStringLiteral("extend-code-kept-") + kept.key, drawPerson, kept.currentTitle,
                                    extend_text::keptLine(kept), shown));
  }
  // The children still in the proposals stand for the limit: with 12 of them and 2 dropped, the
  // line says that 2 more were left out and a node holds at most 12.
  if (proposals.droppedCount > 0)
    column->addWidget(wrapped(extend_text::leftOutLine(proposals.droppedCount, int(proposals.children.size())),
                              QStringLiteral("extend-code-left-out")));
  if (proposals.clearsMarks) column->addWidget(wrapped(extend_text::marksOffLine(), QStringLiteral("extend-code-marks-off")));
  // Leaves the line out at zero: with five children of which two are added and one is updated, it
  // reports 2.
  if (const int asFound = extend_text::childrenAsFound(proposals); asFound > 0)
    column->addWidget(wrapped(extend_text::asFoundLine(asFound), QStringLiteral("extend-code-as-found")));
  return list;
}

// The map, node and sheet are taken by value because the coroutine suspends and may outlast the
// caller's own objects.
QCoro::Task<> openExtendFromCodeDialog(ExtendFromCodeOpenServices services, QWidget* context, MapDocument map,
                                       MapNode node, QString sheetId) {
  // The context widget can be destroyed while the question is open, so it is tracked here and
  // tested again after the wait.
  const QPointer<QWidget> from(context);
  QCoro::Task<bool> asking = confirmCodeLeavesComputer(context, services.aiSettings);
  const bool allowed = co_await asking;
  if (!allowed || !from) co_return;
  // The state's services are requested only after consent, so a refusal ends without building any
  // of them.
  auto* dialog = new ExtendFromCodeDialog(services.dialog(map, node, sheetId), map, sheetId, node, from);
  // The dialog is a child of the context widget and can be deleted with it during the wait. This
  // pointer then turns null, which prevents a second deletion below.
  const QPointer<ExtendFromCodeDialog> shown(dialog);
  QCoro::Task<> closing = dialogClosed(dialog);
  co_await closing;
  // Deletion waits for the event loop, so dialog code still on the call stack can return first.
  if (shown) shown->deleteLater();
}

} // namespace corvane
