/*
 * Shows the chosen model with its note, status and action buttons, all taken from one state
 * object. The constructor makes a button for each of the four actions and leaves them hidden;
 * `setState` fills the labels and calls `placeButtons` when the actions or their label differ from
 * those last shown. Clicks go out through `onAction_`, and the row changes only when `setState` is
 * called again. `shownActions_`, `shownLabel_` and `stateShown_` remember the last state so that
 * repeated calls neither rearrange buttons nor announce the status again.
 */
#include "analysis/runs/setup/ui/analysis_model_row.h"

#include "analysis/runs/setup/model_row_texts.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/accessible_alert.h"
#include "app/frame/buttons.h"
#include "app/frame/flow_layout.h"

#include <QEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kButtonGap = 8;
constexpr int kButtonHeight = 32;

// The get-model button: filled, in a soft tint of the accent rather than the accent itself,
// since the form's one main action is "Analyse".
QColor tonalFill(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Window);
  // The mixing weight follows the theme: a window of lightness 40 (of 255) gives 0.45, one of 240
  // gives 0.25.
  return mixColors(window, palette.color(QPalette::Highlight), window.lightness() < 128 ? 0.45 : 0.25);
}

QPushButton* styledButton(AnalysisModelAction action, const std::optional<QString>& getModelLabel, const QPalette& palette) {
  const QString caption = modelActionCaption(action, getModelLabel);
  const QString key = modelActionKey(action);
  switch (action) {
    case AnalysisModelAction::getModel: return filledButton(caption, key, tonalFill(palette));
    case AnalysisModelAction::checkAgain: return outlinedButton(caption, key);
    case AnalysisModelAction::openSettings:
    case AnalysisModelAction::showDownloads: return textButton(caption, key);
  }
  // Reached only by a value that matches no case, which then gets the plainest button.
  return textButton(caption, key);
}

// Every button of the row as tall as the filled one.
QPushButton* actionButton(AnalysisModelAction action, const std::optional<QString>& getModelLabel, const QPalette& palette) {
  QPushButton* button = styledButton(action, getModelLabel, palette);
  button->setMinimumHeight(kButtonHeight);
  return button;
}

} // namespace

AnalysisModelRow::AnalysisModelRow(std::function<void(AnalysisModelAction)> onAction, QWidget* parent)
    : QWidget(parent), onAction_(std::move(onAction)) {
  setObjectName(QStringLiteral("ca_model_row"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  column->addWidget(new ToneLabel(modelRowCaption(), QStringLiteral("model_row_caption")));
  model_ = new ToneLabel({}, QStringLiteral("ca_model"));
  QFont semiBold = model_->font();
  semiBold.setWeight(QFont::DemiBold);
  model_->setFont(semiBold);
  column->addWidget(model_);
  note_ = new ToneLabel({}, QStringLiteral("ca_model_note"), ToneLabel::Tone::muted);
  note_->setSmall();
  column->addWidget(note_);
  status_ = new ToneLabel({}, QStringLiteral("ca_model_status"), ToneLabel::Tone::muted);
  column->addWidget(status_);
  actions_ = new QWidget;
  actions_->setObjectName(QStringLiteral("model_row_actions"));
  auto* flow = new FlowLayout(actions_, kButtonGap, kButtonGap);
  flow->setContentsMargins(0, 4, 0, 0);
  for (AnalysisModelAction action : {AnalysisModelAction::getModel, AnalysisModelAction::openSettings,
                                     AnalysisModelAction::checkAgain, AnalysisModelAction::showDownloads}) {
    // No label is passed yet, as `placeButtons` sets the caption each time it shows a button.
    QPushButton* button = actionButton(action, std::nullopt, palette());
    // With `actions_` as parent the button is owned even while it is outside the flow layout. The
    // explicit hide keeps it from appearing when `actions_` itself is shown.
    button->setParent(actions_);
    button->hide();
    connect(button, &QPushButton::clicked, this, [this, action] {
      if (onAction_) onAction_(action);
    });
    buttons_.insert(action, button);
  }
  column->addWidget(actions_);
  note_->hide();
  status_->hide();
  actions_->hide();
}

// Each call describes the whole row: an absent note or detail clears and hides its label, so
// nothing of the previous state remains.
void AnalysisModelRow::setState(const AnalysisModelRowState& state) {
  model_->setText(state.headline);
  note_->setText(state.note.value_or(QString()));
  note_->setVisible(state.note.has_value());

  const QString status = state.detail.value_or(QString());
  status_->setTone(modelStatusIsWaiting(state.problem) ? ToneLabel::Tone::muted : ToneLabel::Tone::error);
  // Compared before `setText`, because the label itself holds the previous status. The
  // announcement further down comes after it, when the label already has the new text.
  const bool statusChanged = status != status_->text();
  status_->setText(status);
  status_->setVisible(state.detail.has_value());
  // The first state is the row being shown, not a change to read out.
  if (statusChanged && !status.isEmpty() && stateShown_) announceChange(status_);
  // Set only after the check above, so the first call stays silent even when it brings a status.
  stateShown_ = true;

  // `placeButtons` hides every button before showing the wanted ones, which would take the
  // keyboard focus from a focused button. An unchanged state therefore leaves them alone.
  if (state.actions != shownActions_ || state.actionLabel != shownLabel_) {
    shownActions_ = state.actions;
    shownLabel_ = state.actionLabel;
    placeButtons();
  }
  actions_->setVisible(!shownActions_.isEmpty());
}

void AnalysisModelRow::placeButtons() {
  // The buttons are kept, never deleted: a tap on one may change the state before the tap has ended.
  QLayout* flow = actions_->layout();
  // `removeWidget` takes a button out of the layout but keeps it a child of `actions_`. All are
  // removed first so that the new order comes from `shownActions_`: with {checkAgain,
  // openSettings}, "check again" stands first whatever the map's key order.
  for (QPushButton* button : buttons_) flow->removeWidget(button);
  for (QPushButton* button : buttons_) button->hide();
  for (AnalysisModelAction action : shownActions_) {
    QPushButton* button = buttons_.value(action);
    // `value` gives a null pointer for an action that has no button in the map.
    if (!button) continue;
    button->setText(modelActionCaption(action, shownLabel_));
    flow->addWidget(button);
    button->show();
  }
}

// The getModel button is the only one built with a fill computed from the palette, so it alone is
// styled again here.
void AnalysisModelRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // The filled button's colours are fixed when it is styled.
  if (event->type() == QEvent::PaletteChange) makeFilled(buttons_.value(AnalysisModelAction::getModel), tonalFill(palette()));
}

} // namespace corvane
