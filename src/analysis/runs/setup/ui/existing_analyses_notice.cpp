/*
 * Tells the user that the folder already has a map and offers four ways on. The constructor ties
 * each button to its callback once; `setValues` then refreshes the texts and decides which buttons
 * can be used, keeping no copy of the map or lens. The icon is a pixmap in the highlight colour,
 * so it is drawn at construction and again on a palette change.
 */
#include "analysis/runs/setup/ui/existing_analyses_notice.h"

#include "analysis/runs/actions/lens_map_document.h"
#include "analysis/runs/setup/existing_analysis_texts.h"
#include "analysis/runs/setup/ui/tone_label.h"
#include "app/frame/buttons.h"
#include "app/frame/flow_layout.h"
#include "app/frame/line_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <utility>

namespace corvane {

namespace {

constexpr int kIconSize = 20;
constexpr int kButtonHeight = 32;

// The row's buttons stand as tall as the filled one among them.
QPushButton* actionButton(QPushButton* button, std::function<void()> action) {
  button->setMinimumHeight(kButtonHeight);
  // The button is also the context object, so the connection and the callback moved into it end
  // with the button. An empty callback is not connected, which leaves a button that does nothing
  // when clicked.
  if (action) QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
  return button;
}

} // namespace

ExistingAnalysesNotice::ExistingAnalysesNotice(Callbacks callbacks, QWidget* parent)
    : SetupCard(Look::secondary, 12, QStringLiteral("ca_existing_map_notice"), parent) {
  auto* heading = new QHBoxLayout;
  heading->setSpacing(8);
  icon_ = new QLabel;
  icon_->setFixedSize(kIconSize, kIconSize);
  heading->addWidget(icon_, 0, Qt::AlignVCenter);
  auto* title = new ToneLabel(QStringLiteral("You already analysed this folder"), QStringLiteral("existing_map_heading"));
  setHeadingFont(title, 1.05);
  heading->addWidget(title, 1);
  column()->addLayout(heading);

  detail_ = new ToneLabel({}, QStringLiteral("ca_existing_map_detail"));
  column()->addWidget(detail_);
  lensTaken_ = new ToneLabel({}, QStringLiteral("ca_existing_lens_taken"), ToneLabel::Tone::muted);
  column()->addWidget(lensTaken_);

  auto* buttons = new QWidget;
  auto* flow = new FlowLayout(buttons, 4, 4, Qt::AlignRight);
  flow->setContentsMargins(0, 4, 0, 0);
  separate_ = actionButton(outlinedButton(QStringLiteral("Create a separate map"), QStringLiteral("ca_existing_separate")),
                           std::move(callbacks.separate));
  open_ = actionButton(outlinedButton(QStringLiteral("Open it"), QStringLiteral("ca_existing_open")), std::move(callbacks.open));
  // Made without a caption, because the text names the chosen lens and is known only in
  // `setValues`.
  addLens_ = actionButton(outlinedButton({}, QStringLiteral("ca_existing_add_lens")), std::move(callbacks.addLens));
  reanalyse_ = actionButton(filledButton(QStringLiteral("Re-analyse project"), QStringLiteral("ca_existing_reanalyse")),
                            std::move(callbacks.reanalyse));
  // The order of this list is the order in the flow, which ends with the filled button.
  for (QPushButton* button : {separate_, open_, addLens_, reanalyse_}) flow->addWidget(button);
  column()->addWidget(buttons);
  showIcon();
}

void ExistingAnalysesNotice::setValues(const FolderMapEntry& map, AnalysisLens lens, int further, bool starting) {
  detail_->setText(existingMapDetail(map, further));
  // True when the chosen lens is among those that have no sheet on this map yet. It drives both
  // the note and the add-lens button, so the note shows exactly when the lens is what blocks that
  // button.
  const bool lensFree = lensesWithoutSheet(map.overview).contains(lens);
  lensTaken_->setText(lensFree ? QString() : lensTakenNote(lens));
  lensTaken_->setVisible(!lensFree);
  addLens_->setText(addLensLabel(lens));
  // Set in both directions on every call, so the buttons come back once `starting` is false. With
  // `starting` false and a lens already taken, these three are on and only `addLens_` is off.
  for (QPushButton* button : {separate_, open_, reanalyse_}) button->setEnabled(!starting);
  addLens_->setEnabled(!starting && lensFree);
}

void ExistingAnalysesNotice::changeEvent(QEvent* event) {
  SetupCard::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) showIcon();
}

void ExistingAnalysesNotice::showIcon() {
  // The colour is fixed in the pixmap once drawn, so a later palette has no effect until this runs
  // again.
  icon_->setPixmap(lineIcon(drawInfoCircle, palette(), palette().color(QPalette::Highlight)).pixmap(kIconSize, kIconSize));
}

} // namespace corvane
