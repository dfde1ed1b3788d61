/*
 * Turns a copied test state into widgets that are discarded and built again when anything but the
 * time changes. The test's change signal leads to showState, which either rewrites the elapsed
 * label in place or calls rebuild; rebuild stacks the headline, the stage rows, an optional reply
 * or error panel, and the buttons in one content widget. The pointers to that content and to the
 * elapsed label last until the next rebuild, which clears both before building. Clicks go out to
 * the test, the caller's callbacks or the clipboard and leave the card's own state alone.
 */
#include "ai/providers/ui/connection_diagnostics_card.h"

#include "ai/providers/diagnostics/connection_test.h"
#include "ai/providers/provider_catalogue.h"
#include "ai/providers/ui/ai_error_panel.h"
#include "ai/providers/ui/diagnostics_icons.h"
#include "ai/providers/ui/responsive_actions.h"
#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/line_icon.h"
#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/frame/progress_circle.h"
#include "app/log/time_text.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

using Phase = LlmDiagnosticPhase;
using Status = LlmDiagnosticStatus;

// Shared by the headline and the stage rows, so pixmap icons and spinners take the same square.
constexpr int iconSize = 18;

QColor mutedColor(const QPalette& palette) { return palette.color(QPalette::Disabled, QPalette::WindowText); }

// Returns the label without a parent; the row's layout that receives it hands it to the row
// widget, which then deletes it.
QLabel* iconLabel(void (*draw)(QPainter&), const QPalette& palette, QColor color = {}) {
  auto* label = new QLabel;
  label->setPixmap(lineIcon(draw, palette, color).pixmap(iconSize, iconSize));
  label->setFixedSize(iconSize, iconSize);
  return label;
}

// The caller gets an unparented widget and must put it in a layout. The colours come from the
// palette given at build time.
QWidget* statusIcon(Status status, const QPalette& palette) {
  switch (status) {
    case Status::pending: return iconLabel(drawOpenCircle, palette, mutedColor(palette));
    case Status::running: {
      // A smaller spinner in the icons' square, so the stage labels stay in one column.
      auto* square = new QWidget;
      square->setFixedSize(iconSize, iconSize);
      auto* centre = new QHBoxLayout(square);
      centre->setContentsMargins(0, 0, 0, 0);
      // 18 - 4 gives a 14 px spinner, centred with 2 px free on each side of the square.
      centre->addWidget(new ProgressCircle(iconSize - 4), 0, Qt::AlignCenter);
      return square;
    }
    case Status::passed: return iconLabel(drawCheckMark, palette, palette.color(QPalette::Highlight));
    case Status::failed: return iconLabel(drawFailedMark, palette, errorColor(palette));
    case Status::notChecked: return iconLabel(drawCheckMark, palette, mutedColor(palette));
  }
  // Reached only by a value outside the listed statuses. stageRow uses the result without testing
  // for null, so a new status needs its own case above.
  return nullptr;
}

// The runtime fault is read in the failed phase alone, where it replaces the general wording with
// what is missing. A missing model is named by the model, the other two faults by the provider's
// label. Idle yields an empty string, but rebuild returns before asking for that.
QString headlineText(const ConnectionTestState& state) {
  const QString label = providerPresetById(state.providerId).label;
  switch (state.phase) {
    case Phase::running: return QStringLiteral("Testing connection…");
    case Phase::passed: return QStringLiteral("Connection OK");
    case Phase::canceled: return QStringLiteral("Test canceled");
    case Phase::failed:
      switch (state.runtimeFault) {
        case LocalRuntimeFault::notInstalled: return label + QStringLiteral(" is not installed");
        case LocalRuntimeFault::notRunning: return label + QStringLiteral(" is not running");
        case LocalRuntimeFault::modelNotDownloaded: return state.model + QStringLiteral(" is not downloaded");
        // Leaves the inner switch only, so a failure with no runtime fault goes on to the general
        // headline below.
        case LocalRuntimeFault::none: break;
      }
      return QStringLiteral("Connection failed");
    case Phase::idle: break;
  }
  return {};
}

// A button whose label may take two lines, the second cut with an ellipsis: a model name can be
// long, and a cut-off "Download …" would not say what is downloaded.
class TwoLineButton : public QPushButton {
 public:
  // The text lives in the child label and the button's own text stays empty, so the accessible
  // name is what gives a screen reader something to say.
  TwoLineButton(const QString& text, const QString& objectName) : label_(new ClampedText(2, this)) {
    setObjectName(objectName);
    setAccessibleName(text);
    label_->setText(text);
    // The label covers most of the button; without this it would be the widget under the mouse
    // instead of the button.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  QStringList shownLines() const { return label_->shownLines(); }

  // The width follows the text up to the cap, while the line count follows the width the button
  // has now. A 300 px text asks for min(324, 260) = 260; at that width 236 px are left inside, so
  // it counts two lines. A 200 px text in a 224 px button has exactly 200 px and stays on one
  // line.
  QSize sizeHint() const override {
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(label_->text());
    const int width = std::min(textWidth + 2 * padding, maxWidth);
    const int available = (this->width() > 0 ? this->width() : width) - 2 * padding;
    const int lines = textWidth > available ? 2 : 1;
    return {width, lines * metrics.lineSpacing() + 2 * vertical};
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPushButton::resizeEvent(event);
    label_->setGeometry(rect().adjusted(padding, vertical, -padding, -vertical));
    // The hinted height depends on the width that was just set. Without this the layout would keep
    // the old height, and a button that became narrower than its text would have room for one line
    // only.
    updateGeometry();
  }

 private:
  static constexpr int padding = 12;
  static constexpr int vertical = 6;
  // Caps the hint, not the widget: a layout that stretches the button may still make it wider.
  static constexpr int maxWidth = 260;
  ClampedText* label_;
};

} // namespace

// The provider label is unused for a missing model and the model is unused for the other faults,
// so either may be empty when its case does not apply.
QString runtimeFixLabel(LocalRuntimeFault fault, const QString& providerLabel, const QString& model) {
  switch (fault) {
    case LocalRuntimeFault::notInstalled: return QStringLiteral("Install ") + providerLabel;
    case LocalRuntimeFault::notRunning: return QStringLiteral("Start ") + providerLabel;
    case LocalRuntimeFault::modelNotDownloaded: return QStringLiteral("Download ") + model;
    case LocalRuntimeFault::none: break;
  }
  return {};
}

// The card keeps a reference to the test and uses it when Cancel is clicked, so the test must
// outlive the card.
ConnectionDiagnosticsCard::ConnectionDiagnosticsCard(ConnectionTest& test, Actions actions, MessageBarHost* messages, QWidget* parent)
    : QWidget(parent), test_(test), actions_(std::move(actions)), messages_(messages) {
  setObjectName(QStringLiteral("diagnostics-card"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  connect(&test_, &ConnectionTest::changed, this, &ConnectionDiagnosticsCard::showState);
  // The signal reports later changes only. Taking the current state once here lets a card created
  // in the middle of a test, or after it, show the right content from the start.
  state_ = test_.state();
  rebuild();
}

// Finds out whether only the clock moved by giving a copy of the new state the old elapsed time
// and comparing the whole. Going from 3 s to 4 s with the same stages, the copy holds 3 s and
// equals the old state, so one label is rewritten; a stage that also changed makes them differ and
// leads to a rebuild.
void ConnectionDiagnosticsCard::showState(const ConnectionTestState& state) {
  ConnectionTestState sameTime = state;
  sameTime.elapsed = state_.elapsed;
  const bool onlyTimeChanged = content_ && sameTime == state_;
  // Must come after the comparison, which needs the old state, and before either path below, since
  // both read the new one from here.
  state_ = state;
  // A tick changes the time alone: the rows, and a details panel the user opened, stay.
  if (onlyTimeChanged && elapsed_) {
    elapsed_->setText(formatDurationHms(state_.elapsed));
    return;
  }
  rebuild();
}

void ConnectionDiagnosticsCard::rebuild() {
  // Deletes the rows, the buttons and the elapsed label with the content. Both pointers are then
  // cleared, so that showState cannot write to a dead label and an idle card has neither. On the
  // first call the pointer is null and delete does nothing.
  delete content_;
  content_ = nullptr;
  elapsed_ = nullptr;
  setVisible(state_.phase != Phase::idle);
  if (state_.phase == Phase::idle) return;
  content_ = new QWidget;
  auto* column = new QVBoxLayout(content_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(headline());
  // Each listed stage gets a row even when the state holds no result for it, so the list keeps its
  // length and order throughout a test.
  for (const LlmDiagnosticStage stage : allDiagnosticStages) column->addWidget(stageRow(stage));
  if (state_.phase == Phase::passed) {
    QLabel* reply = plainLabel(QStringLiteral("The server answered with the selected model."));
    reply->setObjectName(QStringLiteral("diagnostics-sample-reply"));
    reply->setWordWrap(true);
    column->addWidget(reply);
  }
  // A failure without a user message shows no panel; its headline and stage rows still tell of it.
  if (state_.phase == Phase::failed && state_.userMessage)
    column->addWidget(
        new AiErrorPanel(*state_.userMessage, state_.technicalDetail.value_or(QString()), QStringLiteral("diagnostics-show-details-button")));
  column->addWidget(actions());
  // Makes the card the parent, so content still in place when the card is destroyed goes with it.
  layout()->addWidget(content_);
  content_->show();
}

QWidget* ConnectionDiagnosticsCard::headline() {
  auto* row = new QWidget;
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  const bool failed = state_.phase == Phase::failed;
  QWidget* icon = nullptr;
  switch (state_.phase) {
    case Phase::running: icon = new ProgressCircle(iconSize); break;
    case Phase::passed: icon = iconLabel(drawCheckMark, palette(), palette().color(QPalette::Highlight)); break;
    case Phase::canceled: icon = iconLabel(drawStoppedMark, palette(), mutedColor(palette())); break;
    // In practice this is the failed phase, as rebuild returns early on idle.
    default: icon = iconLabel(drawFailedMark, palette(), errorColor(palette())); break;
  }
  line->addWidget(icon);
  QLabel* title = plainLabel(headlineText(state_));
  title->setObjectName(QStringLiteral("diagnostics-headline"));
  title->setWordWrap(true);
  setHeadingFont(title, 1.05);
  // A runtime fault keeps the title in the normal text colour, though its icon is in the error
  // colour; only a failure without such a fault turns the title too.
  if (failed && state_.runtimeFault == LocalRuntimeFault::none) {
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, errorColor(palette()));
    title->setPalette(colours);
  }
  line->addWidget(title, 1);
  // Kept in a member so that showState can update the time without a rebuild.
  elapsed_ = plainLabel(formatDurationHms(state_.elapsed));
  elapsed_->setObjectName(QStringLiteral("diagnostics-elapsed"));
  line->addWidget(elapsed_);
  return row;
}

QWidget* ConnectionDiagnosticsCard::stageRow(LlmDiagnosticStage stage) {
  // A stage the state knows nothing of is drawn from a result that carries just the stage, with
  // the other fields at their defaults.
  const ConnectionTestStageResult result = state_.stage(stage).value_or(ConnectionTestStageResult{stage});
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("diagnostic-stage-") + enumName(stage));
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(10);
  QWidget* icon = statusIcon(result.status, palette());
  icon->setObjectName(QStringLiteral("diagnostic-status-") + enumName(result.status));
  // Top alignment keeps the icon beside the stage label when a detail wraps over several lines.
  line->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  QLabel* label = plainLabel(stageLabel(stage));
  label->setObjectName(QStringLiteral("diagnostic-stage-label"));
  QPalette colours = label->palette();
  if (result.status == Status::failed) colours.setColor(QPalette::WindowText, errorColor(palette()));
  if (result.status == Status::notChecked) {
    colours.setColor(QPalette::WindowText, mutedColor(palette()));
    QFont italic = label->font();
    italic.setItalic(true);
    label->setFont(italic);
  }
  label->setPalette(colours);
  texts->addWidget(label);
  // The fixed wording wins over any detail a stage that was not checked may carry. An empty text
  // adds no label, so such a row has no blank line.
  const QString below = result.status == Status::notChecked ? QStringLiteral("Not checked") : result.detail.value_or(QString());
  if (!below.isEmpty()) {
    QLabel* detail = plainLabel(below);
    detail->setObjectName(QStringLiteral("diagnostic-stage-detail"));
    detail->setWordWrap(true);
    QPalette muted = detail->palette();
    muted.setColor(QPalette::WindowText, mutedColor(palette()));
    detail->setPalette(muted);
    texts->addWidget(detail);
  }
  if (result.status == Status::running) {
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("diagnostic-stage-progress"));
    // An equal minimum and maximum of 0 puts QProgressBar in its busy mode: a moving bar without a
    // percentage.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedHeight(3);
    texts->addWidget(bar);
  }
  line->addLayout(texts, 1);
  return row;
}

// Which buttons appear is settled here at build time, so a change of phase takes effect through
// the rebuild it causes. After a run the order is the fix, if there is one, then Retry, then Copy
// report.
QWidget* ConnectionDiagnosticsCard::actions() {
  auto* row = new ResponsiveActions(QStringLiteral("diagnostics-actions"));
  if (state_.phase == Phase::running) {
    auto* cancel = textButton(QStringLiteral("Cancel"), QStringLiteral("diagnostics-cancel-button"));
    connect(cancel, &QPushButton::clicked, this, [this] { test_.cancel(); });
    row->addButton(cancel);
    return row;
  }
  // Needs both a fault to fix and a callback that can fix it.
  if (state_.runtimeFault != LocalRuntimeFault::none && actions_.fix) {
    auto* fix = new TwoLineButton(runtimeFixLabel(state_.runtimeFault, providerPresetById(state_.providerId).label, state_.model),
                                  QStringLiteral("diagnostics-fix-runtime-button"));
    connect(fix, &QPushButton::clicked, this, [action = actions_.fix] { action(); });
    row->addButton(fix);
  }
  auto* retry = textButton(QStringLiteral("Retry"), QStringLiteral("diagnostics-retry-button"));
  connect(retry, &QPushButton::clicked, this, [this] {
    if (actions_.retry) actions_.retry();
  });
  row->addButton(retry);
  auto* copy = textButton(QStringLiteral("Copy report"), QStringLiteral("diagnostics-copy-button"));
  connect(copy, &QPushButton::clicked, this, &ConnectionDiagnosticsCard::copyReport);
  row->addButton(copy);
  return row;
}

void ConnectionDiagnosticsCard::copyReport() {
  // Built from the card's copy of the state, so the report matches what is on screen.
  QGuiApplication::clipboard()->setText(connectionTestReport(state_));
  // The host is held in a QPointer, which turns null when the host is destroyed, so this test
  // covers that as well as a card made without one.
  if (isVisible() && messages_) showMessageBar(*messages_, QStringLiteral("Copied"));
}

} // namespace corvane
