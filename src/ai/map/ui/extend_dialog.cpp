/*
 * Builds the modal dialog around one extend run and keeps it in step with the run's session. The
 * constructor lays out the fixed frame, connects the session's signals and then lets the run
 * start. From there render() turns session state into widgets: bodyKey() condenses the state to a
 * string, and buildBody() runs again when that string changes. Streamed text takes a shorter path,
 * straight into the reply view. Accepting and rejecting both pass through done(), which disposes
 * the session before the dialog closes.
 */
#include "ai/map/ui/extend_dialog.h"

#include "ai/map/activity/ui/ai_waiting_row.h"
#include "ai/map/ui/extend_result_notes.h"
#include "ai/map/ui/reply_text_view.h"
#include "ai/providers/ai_errors.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "ai/providers/ui/ai_job_blocker_banner.h"
#include "ai/providers/ui/diagnostics_icons.h"
#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/line_icon.h"
#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/frame/scroll_edges.h"
#include "app/log/fire_and_forget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

// Draws an "i" in a circle centred on (12, 12). No pen is set here, so line width, colour and the
// size of the dot come from the caller's painter.
void drawInfo(QPainter& painter) {
  painter.drawEllipse(QRectF(3, 3, 18, 18));
  painter.drawLine(QPointF(12, 11), QPointF(12, 16.5));
  painter.drawPoint(QPointF(12, 7.5));
}

void drawWand(QPainter& painter) {
  painter.drawLine(QPointF(4, 20), QPointF(15, 9));
  painter.drawLine(QPointF(17, 3), QPointF(17, 7));
  painter.drawLine(QPointF(15, 5), QPointF(19, 5));
  painter.drawLine(QPointF(20, 10), QPointF(20, 13));
  painter.drawLine(QPointF(18.5, 11.5), QPointF(21.5, 11.5));
}

// The icon is rendered to a pixmap once, in the colour given, so a later palette change does not
// recolour it.
QLabel* iconLabel(void (*draw)(QPainter&), const QPalette& palette, QColor color, int size) {
  auto* label = new QLabel;
  label->setPixmap(lineIcon(draw, palette, color).pixmap(size, size));
  label->setFixedSize(size, size);
  return label;
}

QLabel* bodyText(const QString& text, const char* name) {
  QLabel* label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

} // namespace

QString readyToApplyText(qsizetype edits) { return countedNoun(edits, "change") + QStringLiteral(" ready to apply."); }

// Zero edits give a plain "Apply". render() passes 0 whenever applying is not possible, so a
// disabled button shows no count.
QString applyButtonText(qsizetype edits) {
  return edits > 0 ? QStringLiteral("Apply ") + countedNoun(edits, "change") : QStringLiteral("Apply");
}

ExtendDialog::ExtendDialog(ExtendServices services, ExtendTarget target, ExtendDialogHooks hooks, QWidget* parent)
    : OwnerPlacedDialog(parent), hooks_(std::move(hooks)) {
  setObjectName(target.kind == ExtendKind::map ? QStringLiteral("extend_map_dialog") : QStringLiteral("extend_node_dialog"));
  setWindowTitle(target.title());
  setModal(true);
  // Title and subject are read before the target is moved into the session below; afterwards the
  // target can no longer be relied on.
  const QString title = target.title();
  const QString subtitle = target.subject();
  // The session is a child of the dialog, so Qt deletes it along with the dialog.
  session_ = new ExtendSession(std::move(services), std::move(target), this);
  messages_ = new MessageBarHost(this);
  edges_ = new ScrollEdgeNotifier(this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  DialogTitleBar::Options bar;
  bar.title = title;
  bar.leading = iconLabel(drawWand, palette(), palette().color(QPalette::Highlight), 24);
  bar.trailing = {makeExpandButton()};
  bar.closeButton = true;
  bar.onClose = [this] { reject(); };
  bar.subtitle = subtitle;
  outer->addWidget(new DialogTitleBar(bar));
  outer->addWidget(dividerLine());

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(24, 16, 24, 12);
  column->setSpacing(12);
  bodyHolder_ = new QVBoxLayout;
  bodyHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bodyHolder_);
  reply_ = new ReplyTextView(edges_);
  column->addWidget(reply_, 1);
  // Without a reply to show, the body keeps its own height at the top.
  column->addStretch(0);
  outer->addWidget(content, 1);

  summary_ = new QWidget;
  summary_->setObjectName(QStringLiteral("extend_summary"));
  auto* strip = new QHBoxLayout(summary_);
  strip->setContentsMargins(24, 4, 24, 8);
  strip->setSpacing(8);
  summaryIcon_ = new QLabel;
  summaryIcon_->setFixedSize(18, 18);
  summaryText_ = plainLabel();
  strip->addWidget(summaryIcon_);
  strip->addWidget(summaryText_, 1);
  outer->addWidget(summary_);

  auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("extend_cancel_button"));
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  apply_ = new BusyButton(QStringLiteral("Apply"));
  apply_->setObjectName(QStringLiteral("extend_apply_button"));
  makeFilled(apply_);
  // Nothing waits for apply() here. Its outcome comes back through the session's signals connected
  // below: applied accepts the dialog, while nothingApplied and applyFailed leave it open with a
  // message.
  connect(apply_, &QPushButton::clicked, this, [this] { fireAndForget(session_->apply()); });
  outer->addWidget(new DialogActionBar({cancel, apply_}));

  connect(session_, &ExtendSession::changed, this, &ExtendDialog::render);
  // The reply view is the context object of this connection and the next, so neither lambda runs
  // once the view is destroyed.
  connect(session_, &ExtendSession::replyReset, reply_, [this] { reply_->showReply(QString()); });
  connect(session_, &ExtendSession::replyDelta, reply_, [this](const QString& text) {
    reply_->appendPiece(text);
    // A full render per streamed piece would be wasteful, so one runs just when the piece changes
    // what is visible: the reply view is still hidden, there is no body yet, or the body's key
    // differs. Between pieces of one attempt the key stays equal unless the tool status changes.
    if (reply_->isHidden() || !body_ || shownBodyKey_ != bodyKey()) render();
  });
  connect(session_, &ExtendSession::applied, this, &QDialog::accept);
  connect(session_, &ExtendSession::nothingApplied, this, [this](const QString& text) { showMessageBar(*messages_, text); });
  connect(session_, &ExtendSession::applyFailed, this, [this](const QString& text) { showMessageBar(*messages_, text); });
  // The first render comes before the start so that the dialog has a body even if the run cannot
  // begin. The start comes last because the connections above must exist before the session emits
  // anything.
  render();
  session_->autoStartIfReady();
}

// Covers a dialog deleted without being closed. After a normal close this is the second dispose()
// on the notifier, so that call has to tolerate repetition.
ExtendDialog::~ExtendDialog() { edges_->dispose(); }

// Session and notifier are disposed first because QDialog::done() hides the dialog and emits its
// finished signals; slots connected to those then find the run already ended.
void ExtendDialog::done(int result) {
  session_->dispose();
  edges_->dispose();
  QDialog::done(result);
}

// Width is the area less 80, held between 320 and 680: an area 1000 wide gives 920, cut to 680,
// and one 360 wide gives 280, raised to 320. Height never exceeds the area less 48, and the inner
// max keeps that limit from going negative in a tiny area.
QSize ExtendDialog::normalSize(QSize area) const {
  const int width = std::clamp(area.width() - 80, 320, 680);
  const int height = std::min(int(computeDialogHeight(area, 0.75, 480, 740)), std::max(0, area.height() - 48));
  return QSize(width, height);
}

// Identifies what buildBody() would show, so its cases must stay in the same order as there and a
// value newly shown in the body must also enter the key. The first attempt of three without a tool
// status gives "running:1/3:". The reply's text is left out on purpose: it has its own view, and
// including it would rebuild the body with each piece.
QString ExtendDialog::bodyKey() const {
  const ExtendState& state = session_->state();
  if (!state.autoStarted && session_->blocker()) return QStringLiteral("busy:") + session_->blocker()->text;
  if (state.message) return QStringLiteral("failure:") + *state.message + u'|' + state.detail.value_or(QString());
  if (state.running)
    return QStringLiteral("running:%1/%2:").arg(state.attempt).arg(state.of) + state.toolStatus.value_or(QString());
  if (state.reply.isEmpty()) return QStringLiteral("waiting");
  return QStringLiteral("ready:%1:%2:%3:%4")
      .arg(state.edits ? state.edits->size() : -1)
      .arg(state.leftOut)
      .arg(state.papers.size())
      .arg(state.answeredWithoutArticleData);
}

void ExtendDialog::render() {
  const ExtendState& state = session_->state();
  const QString key = bodyKey();
  if (key != shownBodyKey_ || !body_) {
    // The old body may hold the button whose click led here, such as Stop or a retry, so it is
    // deleted later from the event loop and not in the middle of its own handler.
    if (body_) body_->deleteLater();
    body_ = buildBody();
    body_->setObjectName(QStringLiteral("extend_body"));
    // Maximum makes the size hint the upper limit of the height, leaving the remaining space to
    // the reply below.
    body_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    bodyHolder_->addWidget(body_);
    shownBodyKey_ = key;
  }
  reply_->setVisible(!state.reply.isEmpty() && !key.startsWith(QLatin1String("busy:")));
  // An empty reply is not pushed from here; clearing the view is the job of the replyReset
  // connection.
  if (!state.reply.isEmpty()) reply_->showReply(state.reply);

  // Tests that edits exist, not that there are some: a finished run with an empty list still gets
  // its "No map changes suggested" line.
  const bool showSummary = !state.running && !state.message && state.edits.has_value();
  summary_->setVisible(showSummary);
  if (showSummary) {
    const qsizetype count = state.edits->size();
    const QColor color = palette().color(count > 0 ? QPalette::Highlight : QPalette::WindowText);
    summaryIcon_->setPixmap(lineIcon(count > 0 ? drawCheckMark : drawInfo, palette(), color).pixmap(18, 18));
    summaryText_->setText(count > 0 ? countedNoun(count, "change") + QStringLiteral(" ready to apply")
                                    : QStringLiteral("No map changes suggested"));
  }
  const qsizetype edits = state.edits ? state.edits->size() : 0;
  if (state.applying) {
    apply_->setBusy(true);
  } else {
    apply_->setBusy(false);
    // With 3 edits and canApply() true the button reads as applyButtonText(3); with canApply()
    // false it falls back to "Apply" and is disabled.
    apply_->setText(applyButtonText(state.canApply() ? edits : 0));
    apply_->setEnabled(state.canApply());
  }
}

QWidget* ExtendDialog::buildBody() {
  const ExtendState& state = session_->state();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (!state.autoStarted) {
    if (const std::optional<AiJobBlocker> blocker = session_->blocker()) {
      column->addWidget(new AiJobBlockerBanner(*blocker));
      return body;
    }
  }
  if (state.message) {
    // The first callback starts a new run in this same session; the second leaves the dialog for
    // the settings.
    column->addWidget(new AiFailureCard(*state.message, state.detail.value_or(QString()),
                                        {[this] { fireAndForget(session_->start()); }, [this] { runDiagnostics(); }}));
    return body;
  }
  if (state.running) {
    if (state.toolStatus) column->addWidget(bodyText(*state.toolStatus, "extend_tool_status"));
    column->addWidget(new AiWaitingRow({.status = QStringLiteral("Generating reply from LLM…"),
                                        .stop = [this] { session_->stop(); },
                                        .attempt = state.attempt,
                                        .attempts = state.of,
                                        .diagnostics = [this] { runDiagnostics(); },
                                        .start = state.startedAt}));
    return body;
  }
  if (state.reply.isEmpty()) {
    column->addWidget(bodyText(QStringLiteral("Waiting for AI response…"), "extend_waiting"));
    return body;
  }
  if (state.edits) {
    column->addWidget(bodyText(state.edits->isEmpty() ? QStringLiteral("Reply ready — no map changes suggested.")
                                                      : readyToApplyText(state.edits->size()),
                               "extend_ready_line"));
  }
  // Checked first because an empty notes widget would still add its top margin to the body.
  if (ExtendResultNotes::applies(state.leftOut, state.papers, state.answeredWithoutArticleData))
    column->addWidget(new ExtendResultNotes(state.leftOut, state.papers, state.answeredWithoutArticleData, hooks_.links));
  return body;
}

void ExtendDialog::runDiagnostics() {
  closeThen(hooks_.openAiSettings);
}

// Adds no behaviour of its own: the whole-map target decides the title, the subject and, through
// its kind, the object name.
ExtendMapDialog::ExtendMapDialog(ExtendServices services, MapDocument map, QString sheetId, ExtendDialogHooks hooks,
                                 QWidget* parent)
    : ExtendDialog(std::move(services), ExtendTarget::wholeMap(std::move(map), std::move(sheetId)), std::move(hooks), parent) {}

ExtendNodeDialog::ExtendNodeDialog(ExtendServices services, MapNode node, QList<MapNode> sheetNodes, MapDocument map,
                                   QString sheetId, ExtendDialogHooks hooks, QWidget* parent)
    : ExtendDialog(std::move(services),
                   ExtendTarget::oneNode(std::move(node), std::move(sheetNodes), std::move(map), std::move(sheetId)),
                   std::move(hooks), parent) {}

} // namespace corvane
