/*
 * Builds the widgets of one download row once, then fills, shows or hides them from a set of
 * texts. An entry passes through setEntry, which turns it into texts, to setTexts, which compares
 * them with the last ones and updates the widgets. Only the error box is created and deleted along
 * the way, in a layout slot at the end of the row. Clicks leave through the act callback with the
 * action of their button; the row changes nothing by itself then and waits for new texts. Icons
 * are painted from the palette and drawn again when it changes.
 */
#include "runtimes/ui/model_download_row.h"

#include "ai/map/activity/ui/ai_error_box.h"
#include "ai/providers/ui/diagnostics_icons.h"
#include "app/frame/flow_layout.h"
#include "app/frame/line_icon.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane::runtimes {

namespace {

void setOptionalText(QLabel* label, const std::optional<QString>& text) {
  label->setVisible(text.has_value());
  if (text) label->setText(*text);
}

QPushButton* actionButton(const QString& text, const QString& key, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(key);
  return button;
}

} // namespace

// The object name ends in the model id, so modelId_ must be set before the first call; the
// constructor's initialiser list sees to that.
QLabel* ModelDownloadRow::label(const QString& key, QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setObjectName(key + modelId_);
  // Model ids, runtime steps and errors come from outside.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  return label;
}

ModelDownloadRow::ModelDownloadRow(const QString& modelId, const QString& endpoint, const QString& runtimeName,
                                   std::function<void(DownloadAction)> act, QWidget* parent)
    : QWidget(parent), modelId_(modelId), endpoint_(endpoint), runtimeName_(runtimeName) {
  setObjectName(QStringLiteral("download-row-") + modelId);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 6, 0, 6);
  outer->setSpacing(4);

  auto* top = new QHBoxLayout;
  auto* names = new QVBoxLayout;
  title_ = label(QStringLiteral("download-title-"), this);
  QFont bold = title_->font();
  bold.setWeight(QFont::DemiBold);
  title_->setFont(bold);
  subtitle_ = label(QStringLiteral("download-subtitle-"), this);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  // At most two lines each.
  title_->setMaximumHeight(title_->fontMetrics().lineSpacing() * 2 + 2);
  subtitle_->setMaximumHeight(subtitle_->fontMetrics().lineSpacing() * 2 + 2);
  names->addWidget(title_);
  names->addWidget(subtitle_);
  top->addLayout(names, 1);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(6);
  // Makes the button known to buttons_, through which setTexts shows it and paintIcons draws it.
  // The click handler holds its own copies of act and action, since this lambda's references end
  // with the constructor. Buttons start hidden until the texts name their action.
  const auto add = [&](DownloadAction action, QPushButton* button) {
    buttons_[action] = button;
    connect(button, &QPushButton::clicked, this, [act, action] { act(action); });
    actions->addWidget(button);
    button->hide();
  };
  const QString id = modelId;
  add(DownloadAction::reattach, actionButton(QStringLiteral("Reattach"), QStringLiteral("download-action-reattach-") + id, this));
  add(DownloadAction::retry, actionButton(QStringLiteral("Retry"), QStringLiteral("download-action-retry-") + id, this));
  add(DownloadAction::discard, actionButton(QStringLiteral("Delete partial data"), QStringLiteral("download-action-discard-") + id, this));
  add(DownloadAction::cancel, actionButton(QStringLiteral("Cancel"), QStringLiteral("download-action-cancel-") + id, this));
  add(DownloadAction::start, actionButton(QStringLiteral("Download"), QStringLiteral("download-action-start-") + id, this));
  // A plain mark with no click and no place in buttons_, so setTexts shows or hides it separately.
  completedMark_ = new QLabel(this);
  completedMark_->hide();
  actions->addWidget(completedMark_);
  top->addLayout(actions);
  outer->addLayout(top);

  size_ = label(QStringLiteral("download-size-"), this);
  status_ = label(QStringLiteral("download-status-"), this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("download-bar-") + id);
  bar_->setTextVisible(false);
  bar_->setMaximumHeight(6);
  stats_ = new QWidget(this);
  stats_->setObjectName(QStringLiteral("download-stats-") + id);
  auto* flow = new FlowLayout(stats_, 8, 2);
  flow->setContentsMargins(0, 0, 0, 0);
  bytes_ = label(QStringLiteral("download-bytes-"), stats_);
  estimate_ = label(QStringLiteral("download-estimate-"), stats_);
  rate_ = label(QStringLiteral("download-rate-"), stats_);
  eta_ = label(QStringLiteral("download-eta-"), stats_);
  for (QLabel* item : {bytes_, estimate_, rate_, eta_}) {
    // label() turns wrapping on; here it is turned off again, so that the flow layout moves whole
    // figures to the next line and does not break them inside.
    item->setWordWrap(false);
    flow->addWidget(item);
  }
  note_ = label(QStringLiteral("download-note-"), this);
  note_->setForegroundRole(QPalette::PlaceholderText);
  for (QWidget* part : std::initializer_list<QWidget*>{size_, status_, bar_, stats_, note_}) {
    outer->addWidget(part);
    part->hide();
  }
  // Stays in the layout even when empty, so each new error box lands in the same place below the
  // note.
  errorSlot_ = new QVBoxLayout;
  outer->addLayout(errorSlot_);
  // Must come after all five buttons and the mark exist, because paintIcons uses each of them
  // without a null check.
  paintIcons();
}

void ModelDownloadRow::paintIcons() {
  const QPalette& colours = palette();
  buttons_[DownloadAction::reattach]->setIcon(lineIcon(drawLink, colours));
  buttons_[DownloadAction::retry]->setIcon(lineIcon(drawRefreshArrow, colours));
  buttons_[DownloadAction::discard]->setIcon(lineIcon(drawTrashOutline, colours));
  // Follows cancelDetaches_, so a theme switch keeps the icon that setTexts last chose for this
  // button.
  buttons_[DownloadAction::cancel]->setIcon(lineIcon(cancelDetaches_ ? drawLinkOff : drawCross, colours));
  buttons_[DownloadAction::start]->setIcon(lineIcon(drawDownloadArrow, colours));
  completedMark_->setPixmap(lineIcon(drawCheckCircle, colours, colours.color(QPalette::Highlight)).pixmap(20, 20));
}

void ModelDownloadRow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A theme switch: the icons were drawn in the old colours.
  if (event->type() == QEvent::PaletteChange) paintIcons();
}

void ModelDownloadRow::setEntry(const ModelDownloadEntry& entry, const QString& runtimeId, bool supportsDownloads) {
  // Only the entry is compared. The runtime id and supportsDownloads are therefore expected to
  // stay the same for the life of the row; a change in them alone would not reach the texts.
  if (entry_ == entry) return;
  entry_ = entry;
  setTexts(downloadRowTexts(entry, runtimeId, supportsDownloads));
}

void ModelDownloadRow::setTexts(const DownloadRowTexts& texts) {
  // The first call always goes through, even if its texts equal the default ones in texts_,
  // because the widgets have not been filled yet.
  if (shownOnce_ && texts == texts_) return;
  ++updates_;
  // Worked out before texts_ is overwritten below, as it needs the previous error.
  const bool errorChanged = !shownOnce_ || texts.error != texts_.error;
  shownOnce_ = true;
  texts_ = texts;
  title_->setText(texts.title);
  subtitle_->setText(texts.subtitle);
  setOptionalText(size_, texts.size);
  setOptionalText(status_, texts.status);
  bar_->setVisible(texts.bar);
  // The bar counts in thousandths, cut to a whole number: a fraction of 0.4567 gives 456. Without
  // a fraction the range from 0 to 0 makes Qt show a busy bar with no set progress.
  if (texts.fraction) {
    bar_->setRange(0, 1000);
    bar_->setValue(int(*texts.fraction * 1000));
  } else {
    bar_->setRange(0, 0);
  }
  // The present figures, joined by a dot.
  QList<std::pair<QLabel*, std::optional<QString>>> figures{{bytes_, texts.bytes}, {estimate_, texts.estimate}, {rate_, texts.rate}, {eta_, texts.eta}};
  bool first = true;
  for (auto& [item, text] : figures) {
    // The dot goes before each present figure except the first. With bytes missing, an estimate A
    // and a rate B read "A" and "• B". The list holds copies, so texts_ keeps the plain figures
    // for the next comparison.
    if (text && !first) text = QStringLiteral("\u2022 ") + *text;
    if (text) first = false;
    setOptionalText(item, text);
  }
  // If first is still true, no figure was present and the whole line goes.
  stats_->setVisible(!first);
  setOptionalText(note_, texts.note);
  // An unchanged error keeps its box, and with it whatever state the box has, while progress texts
  // go on changing.
  if (errorChanged) {
    delete error_;
    error_ = nullptr;
    if (texts.error) {
      error_ = new AiErrorBox({*texts.error, endpoint_, runtimeName_, QStringLiteral("show-details-button")}, this);
      error_->setObjectName(QStringLiteral("download-error-details-") + modelId_);
      errorSlot_->addWidget(error_);
    }
  }
  // The same button serves both cases; its action stays cancel, and only its text and icon change.
  if (texts.lmStudio != cancelDetaches_) {
    cancelDetaches_ = texts.lmStudio;
    QPushButton* cancel = buttons_[DownloadAction::cancel];
    cancel->setText(texts.lmStudio ? QStringLiteral("Detach") : QStringLiteral("Cancel"));
    cancel->setIcon(lineIcon(cancelDetaches_ ? drawLinkOff : drawCross, palette()));
  }
  // The action set alone decides which buttons show; a button it does not name is hidden again.
  for (auto& [action, button] : buttons_) button->setVisible(texts.actions.contains(action));
  completedMark_->setVisible(texts.actions.contains(DownloadAction::completedMark));
}

} // namespace corvane::runtimes
