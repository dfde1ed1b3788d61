/*
 * Runs the research panel of one node: a question goes to the session, and its reply streams in
 * and may end up as the node's note. Session changes lead to render(), which refreshes the fixed
 * widgets and rebuilds the banner, the body and the bottom strip when their keys change. While a
 * run is busy, pieces go straight to a plain reply view; the finished reply is then built anew in
 * the body as Markdown. An optional database watch feeds the model name for the chip and also
 * triggers render(). Closing goes through done(), which disposes the session first.
 */
#include "ai/map/ui/node_research_panel.h"

#include "ai/map/activity/ui/ai_waiting_row.h"
#include "ai/map/research/research_status.h"
#include "ai/map/ui/reply_text_view.h"
#include "ai/map/ui/replace_note_confirm.h"
#include "ai/providers/ui/ai_failure_card.h"
#include "ai/providers/ui/ai_job_blocker_banner.h"
#include "app/frame/app_dialog.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_sizing.h"
#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/frame/scroll_edge_tracker.h"
#include "app/frame/scroll_edges.h"
#include "app/frame/tap_outside_closer.h"
#include "app/log/fire_and_forget.h"
#include "articles/ui/sources_list.h"
#include "platform/clipboard_service.h"
#include "view/canvas/ai_contributions.h"
#include "view/ui/markdown_math_view.h"
#include "view/ui/rich_note_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

QLabel* bodyText(const QString& text, const char* name) {
  QLabel* label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

// The placeholder colour is copied into the text colour at creation, so the label does not follow
// a later change of that role.
QLabel* mutedLabel(const QString& text, const char* name) {
  QLabel* label = bodyText(text, name);
  QPalette colors = label->palette();
  colors.setColor(QPalette::WindowText, colors.color(QPalette::PlaceholderText));
  label->setPalette(colors);
  return label;
}

// The newest note row that names its model.
QString newestNoteModel(const QList<schema::DbAiContribution>& rows) {
  // Takes the first match, so it relies on the rows arriving newest first. Rows with a blank model
  // name are skipped, and with no match the result is an empty string.
  for (const schema::DbAiContribution& row : rows)
    if (row.contributionType == QLatin1String("note") && !row.modelName.trimmed().isEmpty()) return row.modelName;
  return QString();
}

} // namespace

NodeResearchPanel::NodeResearchPanel(ResearchServices services, MapNode node, QList<MapNode> sheetNodes,
                                     ResearchPanelHooks hooks, QWidget* parent)
    : OwnerPlacedDialog(parent), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("node_research_panel"));
  setWindowTitle(QStringLiteral("AI Research"));
  // Copied before the node is moved into the session on the next line.
  const QString subtitle = node.text;
  session_ = new ResearchSession(std::move(services), std::move(node), std::move(sheetNodes), this);
  messages_ = new MessageBarHost(this);
  edges_ = new ScrollEdgeNotifier(this);
  new TapOutsideCloser(this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  DialogTitleBar::Options bar;
  bar.title = QStringLiteral("AI Research");
  bar.trailing = {makeExpandButton()};
  bar.closeButton = true;
  bar.onClose = [this] { reject(); };
  bar.subtitle = subtitle;
  outer->addWidget(new DialogTitleBar(bar));
  outer->addWidget(dividerLine());

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(20, 12, 20, 12);
  column->setSpacing(10);

  auto* questionRow = new QHBoxLayout;
  questionRow->setSpacing(8);
  question_ = new QLineEdit(session_->state().question);
  question_->setObjectName(QStringLiteral("node-research-question"));
  question_->setPlaceholderText(QStringLiteral("Ask something about this node…"));
  // Connected after the field was filled from the session, so that initial text is not sent back
  // as an edit.
  connect(question_, &QLineEdit::textChanged, this, [this](const QString& text) { session_->setQuestion(text); });
  // Enter arrives here even while the Ask button is disabled, which is why ask() makes its own
  // checks.
  connect(question_, &QLineEdit::returnPressed, this, &NodeResearchPanel::ask);
  asking_ = new ProgressCircle(14);
  asking_->hide();
  ask_ = new QPushButton(QStringLiteral("Ask"));
  ask_->setObjectName(QStringLiteral("node-research-ask-button"));
  makeFilled(ask_);
  connect(ask_, &QPushButton::clicked, this, &NodeResearchPanel::ask);
  questionRow->addWidget(question_, 1);
  questionRow->addWidget(asking_);
  questionRow->addWidget(ask_);
  column->addLayout(questionRow);

  auto* bannerHolder = new QVBoxLayout;
  bannerHolder->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bannerHolder);
  bannerSlot_ = std::make_unique<KeyedWidgetSlot>(bannerHolder);

  auto* statusRow = new QHBoxLayout;
  statusRow->setSpacing(8);
  status_ = plainLabel();
  status_->setObjectName(QStringLiteral("node-research-status"));
  QFont strong = status_->font();
  strong.setWeight(QFont::DemiBold);
  status_->setFont(strong);
  chip_ = plainLabel();
  chip_->setObjectName(QStringLiteral("node-research-model-chip"));
  chip_->setStyleSheet(QStringLiteral("QLabel { border: 1px solid palette(mid); border-radius: 8px; padding: 1px 8px; }"));
  copy_ = textButton(QStringLiteral("Copy reply"), QStringLiteral("node-research-copy-button"));
  connect(copy_, &QPushButton::clicked, this, &NodeResearchPanel::copyReply);
  // A narrow panel wraps the status instead of cutting it.
  status_->setWordWrap(true);
  statusRow->addWidget(status_, 1);
  statusRow->addWidget(chip_, 0, Qt::AlignTop);
  statusRow->addWidget(copy_, 0, Qt::AlignTop);
  column->addLayout(statusRow);

  bodyHolder_ = new QVBoxLayout;
  bodyHolder_->setContentsMargins(0, 0, 0, 0);
  column->addLayout(bodyHolder_);
  // The reply as it streams, plain, under the waiting row.
  reply_ = new ReplyTextView(edges_);
  reply_->setObjectName(QStringLiteral("node-research-streamed-reply"));
  reply_->hide();
  column->addWidget(reply_, 1);
  column->addStretch(0);
  outer->addWidget(content, 1);

  stripHolder_ = new QVBoxLayout;
  stripHolder_->setContentsMargins(20, 0, 20, 12);
  outer->addLayout(stripHolder_);

  connect(session_, &ResearchSession::changed, this, &NodeResearchPanel::render);
  // The reply view is the context of this connection and the next, so no piece reaches it after
  // its destruction.
  connect(session_, &ResearchSession::replyReset, reply_, [this] { reply_->showReply(QString()); });
  connect(session_, &ResearchSession::replyDelta, reply_, [this](const QString& text) {
    reply_->appendPiece(text);
    // Pieces do not pass through render() on this path, so Copy is enabled here as soon as there
    // is something to copy.
    copy_->setEnabled(true);
  });
  connect(session_, &ResearchSession::message, this, [this](const QString& text) { showMessageBar(*messages_, text); });
  // Without a database the panel still works; existingNoteModel_ then simply stays empty.
  if (hooks_.database) {
    const MapNode& shown = session_->node();
    // Set up after the widgets are built because its callback calls render(), which touches them.
    // The callback captures the panel, so the watch kept in rows_ must not outlive it.
    rows_ = nodeContributionsWatch(*hooks_.database, shown.mapId, shown.id, [this](const QList<schema::DbAiContribution>& rows) {
      existingNoteModel_ = newestNoteModel(rows);
      if (status_) render();
    });
  }
  render();
}

// Also reached when the panel is deleted without being closed. After done() the notifier is
// disposed a second time here, so dispose() has to allow that.
NodeResearchPanel::~NodeResearchPanel() { edges_->dispose(); }

// Both are disposed before QDialog::done() emits its finished signals, so whoever reacts to them
// finds the session already ended.
void NodeResearchPanel::done(int result) {
  session_->dispose();
  edges_->dispose();
  QDialog::done(result);
}

void NodeResearchPanel::showEvent(QShowEvent* event) {
  OwnerPlacedDialog::showEvent(event);
  // Show events can come again, for instance after hiding and showing the panel; the flag keeps
  // the early lookup to one per panel.
  if (shownOnce_) return;
  shownOnce_ = true;
  // After the first frame: the lookup a later Ask picks up, so its papers are ready sooner.
  QTimer::singleShot(0, this, [this] { fireAndForget(session_->lookUpEarly()); });
}

// An area 900 wide gives 820, cut to 620; one 500 wide gives 420 and stays. For an area 600 high
// the height is at most 552, and the inner max keeps that limit at zero or above.
QSize NodeResearchPanel::normalSize(QSize area) const {
  const int width = std::clamp(area.width() - 80, 320, 620);
  const int height = std::min(int(computeDialogHeight(area, 0.7, 440)), std::max(0, area.height() - 48));
  return QSize(width, height);
}

void NodeResearchPanel::ask() {
  if (!ask_->isEnabled()) {
    // Enter in the field when Ask cannot run still says why (settings loading, not configured).
    const AiSettings& settings = session_->settings();
    // Returns quietly where the panel already shows the reason: a running question or a blocker's
    // banner. With settings still loading or not configured the test fails, and the call goes on
    // to the session, which reports why.
    if (session_->state().busy || session_->blocker() || (settings.loaded && isConfigured(settings))) return;
  }
  fireAndForget(session_->ask());
}

void NodeResearchPanel::copyReply() {
  // Copies the session's text and not the view's, so it works the same for a streaming and a
  // finished reply. An empty reply or a missing clipboard leaves the button's text unchanged.
  const QString reply = session_->state().reply;
  if (reply.isEmpty() || !hooks_.clipboard) return;
  hooks_.clipboard->copy(reply);
  copy_->setText(QStringLiteral("Copied"));
  // The button is the timer's context, so closing and deleting the panel within the two seconds
  // drops the callback instead of touching a dead button.
  QTimer::singleShot(2000, copy_, [copy = copy_] { copy->setText(QStringLiteral("Copy reply")); });
}

void NodeResearchPanel::runDiagnostics() {
  closeThen(hooks_.openAiSettings);
}

// The label's cases are ordered: a running question wins, and loading is tested before
// isConfigured() so that settings not yet read are not reported as missing.
void NodeResearchPanel::renderQuestionRow() {
  const ResearchState& state = session_->state();
  const AiSettings& settings = session_->settings();
  const bool blocked = session_->blocker().has_value();
  QString label = QStringLiteral("Ask");
  if (state.busy)
    label = QStringLiteral("Asking…");
  else if (!settings.loaded)
    label = QStringLiteral("Loading…");
  else if (!isConfigured(settings))
    label = QStringLiteral("Not configured");
  ask_->setText(label);
  // A blocker disables the button without changing its "Ask" label; the banner below gives the
  // reason.
  ask_->setEnabled(!state.busy && !blocked && settings.loaded && isConfigured(settings));
  asking_->setVisible(state.busy);

  const std::optional<AiJobBlocker> blocker = session_->blocker();
  // No blocker means an empty key, for which the builder must not run, since it dereferences the
  // optional. It captures by reference, so it must also run within this call and not be stored.
  bannerSlot_->show(blocker ? blocker->text : QString(), [&] { return new AiJobBlockerBanner(*blocker); });
}

// Names what buildBody() would show, with the cases in the same order. A busy body is keyed by its
// start time: pieces leave it alone, while a new run with another start rebuilds it. An error
// "Timed out" without detail gives "error:Timed out|". A finished reply enters with its whole
// text, so any change to it rebuilds the view.
QString NodeResearchPanel::bodyKey() const {
  const ResearchState& state = session_->state();
  if (state.busy) return QStringLiteral("busy:") + (state.startedAt ? state.startedAt->toString(Qt::ISODateWithMs) : QString());
  if (state.error) return QStringLiteral("error:") + *state.error + u'|' + state.detail.value_or(QString());
  if (state.reply.isEmpty()) return QStringLiteral("empty");
  if (state.showingExisting) return QStringLiteral("existing:") + state.openingNoteHtml;
  return QStringLiteral("reply:%1:%2:").arg(state.sources.size()).arg(state.answeredWithoutArticleData) + state.reply;
}

QWidget* NodeResearchPanel::buildBody() {
  const ResearchState& state = session_->state();
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  if (state.busy) {
    column->addWidget(new AiWaitingRow({.status = researchGeneratingText(),
                                        .stop = [this] { session_->stop(); },
                                        .diagnostics = [this] { runDiagnostics(); },
                                        .start = state.startedAt}));
    return body;
  }
  if (state.error) {
    // Retry goes through ask() and so meets the same checks as Enter and the Ask button.
    column->addWidget(new AiFailureCard(*state.error, state.detail.value_or(QString()),
                                        {[this] { ask(); }, [this] { runDiagnostics(); }}));
    return body;
  }
  if (state.reply.isEmpty()) {
    QLabel* empty = mutedLabel(QStringLiteral("Ask a question to generate a note\nfor this node."), "node-research-empty");
    empty->setAlignment(Qt::AlignCenter);
    column->addWidget(empty);
    return body;
  }
  // The rich views below need a launcher by reference. Without one, an existing note and a new
  // reply alike fall back to plain text.
  if (!hooks_.links) {
    column->addWidget(bodyText(state.reply, "node-research-reply"));
    return body;
  }
  if (state.showingExisting) {
    auto* note = new RichNoteView(*hooks_.links);
    note->setObjectName(QStringLiteral("node-research-existing-note"));
    note->setNoteHtml(state.openingNoteHtml);
    // Reports to the same notifier as the streaming view, so listeners need not know which of the
    // views is showing.
    new ScrollEdgeTracker(edges_, note);
    column->addWidget(note, 1);
    return body;
  }
  auto* reply = new MarkdownMathView(*hooks_.links);
  reply->setObjectName(QStringLiteral("node-research-reply"));
  reply->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  reply->setMarkdown(state.reply);
  new ScrollEdgeTracker(edges_, reply);
  column->addWidget(reply, 1);
  if (!state.sources.isEmpty()) column->addWidget(new SourcesList(state.sources, *hooks_.links));
  if (state.answeredWithoutArticleData)
    column->addWidget(mutedLabel(QStringLiteral("Answered without article data"), "node-research-without-article-data"));
  return body;
}

// The order is a priority: a pending review hides the other two, and "saved" outranks "existing".
// An empty key means no strip.
QString NodeResearchPanel::stripKey() const {
  const ResearchState& state = session_->state();
  if (state.review) return QStringLiteral("review");
  if (state.saved) return QStringLiteral("saved");
  if (state.showingExisting) return QStringLiteral("existing");
  return QString();
}

// Called for a non-empty key; whatever is neither "review" nor "saved" gets the existing-note
// text, so a new key needs its own case here.
QWidget* NodeResearchPanel::buildStrip() {
  const QString key = stripKey();
  if (key == QLatin1String("review")) {
    return new ReplaceNoteConfirm([this] { session_->keepExisting(); }, [this] { fireAndForget(session_->saveResearchNote()); });
  }
  return mutedLabel(key == QLatin1String("saved") ? QStringLiteral("Saved as note") : QStringLiteral("Showing existing note — Ask to replace"),
                    "node-research-strip");
}

void NodeResearchPanel::render() {
  const ResearchState& state = session_->state();
  renderQuestionRow();
  status_->setText(researchStatusText(state));
  const QString chip = researchModelChip(state, existingNoteModel_);
  chip_->setText(chip);
  chip_->setVisible(!chip.isEmpty());
  copy_->setEnabled(!state.reply.isEmpty());

  const QString key = bodyKey();
  if (key != shownBodyKey_ || !body_) {
    // Stop and retry live inside the body, so render() can run from their click; deferred deletion
    // lets that handler finish first.
    if (body_) body_->deleteLater();
    body_ = buildBody();
    body_->setObjectName(QStringLiteral("node-research-body"));
    // A stretch above zero lets the holder grow, giving a finished note the panel's height. While
    // busy it is zero, which leaves the height to the streaming view.
    bodyHolder_->addWidget(body_, state.busy ? 0 : 1);
    shownBodyKey_ = key;
  }
  reply_->setVisible(state.busy);
  // Emptied once the run ends, so the next one does not begin with the previous reply on screen.
  if (!state.busy) reply_->showReply(QString());

  const QString strip = stripKey();
  // The second test rebuilds a strip whose widget is gone although its key is unchanged. With an
  // empty key no widget is expected, so a null strip_ is then no reason to act.
  if (strip != shownStripKey_ || (!strip.isEmpty() && !strip_)) {
    if (strip_) strip_->deleteLater();
    if (!strip.isEmpty()) {
      strip_ = buildStrip();
      stripHolder_->addWidget(strip_);
    }
    shownStripKey_ = strip;
  }
}

} // namespace corvane
