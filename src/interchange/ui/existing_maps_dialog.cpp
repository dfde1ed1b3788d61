/*
 * Lets the user decide, for each map of an import that is already stored, whether the stored copy
 * or the file's copy stays. The entries become rows in a scrolling body; a row with a choice emits
 * a signal, the dialog records it in its state object, and the warning about lost chats follows
 * that state. Apply copies the set of chosen ids into the result before the dialog closes. A
 * result without a value therefore means cancelled, while an empty set means that every stored map
 * is kept.
 */
#include "interchange/ui/existing_maps_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/clamped_text.h"
#include "app/frame/dialog_closed.h"
#include "app/log/time_text.h"
#include "interchange/ui/export_widgets.h"
#include "settings/ui/settings_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int contentWidth = 520;
// The order of these two in the row's segmented choice matters: index 0 keeps the stored map,
// index 1 uses the file.
const QString keepMine = QStringLiteral("Keep mine");
const QString useFileText = QStringLiteral("Use file");

// True for exactly the two arrivals that get no status text from arrivalStatusText, so a row shows
// either a status or a choice.
bool offersChoice(MapArrival arrival) { return arrival == MapArrival::fileNewer || arrival == MapArrival::hereNewer; }

// The pieces of the dates line, each with whether it is bold.
QList<std::pair<QString, bool>> datePieces(const ArrivalEntry& entry, const QLocale& locale) {
  // Both the label and the plain text are built from these pieces. A newer stored copy gives the
  // stored time, a bold " (newer)" and then the file's time; an up-to-date map gives the two times
  // without a mark.
  if (entry.arrival == MapArrival::add || !entry.storedModifiedAt) return {};
  const auto when = [&locale](const QDateTime& time) {
    const QDateTime local = time.toLocalTime();
    return abbreviatedDate(local.date(), locale) + QStringLiteral(", ") + formatClockTime(local);
  };
  const QString newer = QStringLiteral(" (newer)");
  QList<std::pair<QString, bool>> pieces{{QStringLiteral("Here: ") + when(*entry.storedModifiedAt), false}};
  if (entry.arrival == MapArrival::hereNewer) pieces.append({newer, true});
  pieces.append({QStringLiteral("  \u00B7  File: ") + when(entry.readMap.document.modifiedAt), false});
  if (entry.arrival == MapArrival::fileNewer) pieces.append({newer, true});
  return pieces;
}

// Builds the line twice from the same pieces: as markup for the eye and as plain text for the
// accessible name, so that a screen reader meets no tags.
QLabel* datesLine(const ArrivalEntry& entry) {
  QString html;
  QString plain;
  for (const auto& [text, bold] : datePieces(entry, QLocale())) {
    const QString escaped = text.toHtmlEscaped();
    html += bold ? QStringLiteral("<b>") + escaped + QStringLiteral("</b>") : escaped;
    plain += text;
  }
  // Markup only for the bold; the pieces are escaped and the double spaces kept.
  auto* label = new QLabel(QStringLiteral("<span style=\"white-space:pre\">") + html + QStringLiteral("</span>"));
  label->setTextFormat(Qt::RichText);
  label->setObjectName(QStringLiteral("update_maps_dates"));
  label->setAccessibleName(plain);
  return label;
}

QWidget* lossNote() {
  auto* note = new QWidget;
  note->setObjectName(QStringLiteral("update_maps_loss"));
  auto* row = new QHBoxLayout(note);
  row->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel;
  icon->setPixmap(note->style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(20, 20));
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(
      plainLine(QStringLiteral("Using the file replaces the map here: its chats and AI history on this computer are deleted.")), 1);
  return note;
}

// Runs before the dialog object is complete, so the state comes in as a parameter and serves only
// to preselect the rows. The object names set here and in lossNote are how the constructor later
// finds the widgets.
AppDialog::Options dialogOptions(const QList<ArrivalEntry>& entries, const ExistingMapsDialogState& state) {
  auto* body = new QWidget;
  body->setFixedWidth(contentWidth);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(16);
  column->addWidget(plainLine(QStringLiteral("These maps are already here. Choose which copy to keep.")));
  for (const ArrivalEntry& entry : entries)
    column->addWidget(new ExistingMapRow(entry, state.usesFile(entry.readMap.document.id)));
  column->addWidget(lossNote());
  // Takes up spare height, so the rows stay together at the top when there are few maps.
  column->addStretch(1);

  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("update_maps_scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(body);
  // Leaves room for the vertical bar beside the fixed body. With a bar 15 pixels wide the minimum
  // is 535; without the extra width the bar would cover the right edge of the rows, as horizontal
  // scrolling is off.
  scroll->setMinimumWidth(contentWidth + scroll->verticalScrollBar()->sizeHint().width());

  AppDialog::Options options;
  options.title = QStringLiteral("Update maps");
  options.content = scroll;
  options.scrollingContent = scroll;
  options.closeButton = true;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("update_maps_cancel")),
                     filledButton(QStringLiteral("Apply"), QStringLiteral("update_maps_apply"))};
  return options;
}

} // namespace

// Only a newer file starts in the set. Maps that are new, up to date or incomplete never enter it
// here, and their rows offer no way to add them.
ExistingMapsDialogState::ExistingMapsDialogState(const QList<ArrivalEntry>& entries) {
  for (const ArrivalEntry& entry : entries)
    if (entry.arrival == MapArrival::fileNewer) useFile_.insert(entry.readMap.document.id);
}

void ExistingMapsDialogState::choose(const QString& mapId, bool useFile) {
  if (useFile)
    useFile_.insert(mapId);
  else
    useFile_.remove(mapId);
}

QString arrivalDatesText(const ArrivalEntry& entry, const QLocale& locale) {
  QString text;
  for (const auto& piece : datePieces(entry, locale)) text += piece.first;
  return text;
}

// The switch has no default, so a compiler can warn when a new arrival is added without a text.
QString arrivalStatusText(MapArrival arrival) {
  switch (arrival) {
    case MapArrival::add:
      return QStringLiteral("New \u2014 will be added");
    case MapArrival::upToDate:
      return QStringLiteral("Up to date");
    case MapArrival::incomplete:
      return QStringLiteral("Not all sheets of this map were chosen \u2014 the map here is kept");
    case MapArrival::fileNewer:
    case MapArrival::hereNewer:
      break;
  }
  return {};
}

ExistingMapRow::ExistingMapRow(const ArrivalEntry& entry, bool useFile, QWidget* parent) : QWidget(parent) {
  // A copy, because the lambda connected below runs long after the entry reference may have ended.
  const QString mapId = entry.readMap.document.id;
  setObjectName(QStringLiteral("update_maps_row_") + mapId);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);
  auto* title = new ClampedText(2);
  title->setObjectName(QStringLiteral("update_maps_title"));
  title->setText(entry.readMap.document.title);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title);
  if (!arrivalDatesText(entry).isEmpty()) column->addWidget(datesLine(entry));
  if (const QString status = arrivalStatusText(entry.arrival); !status.isEmpty())
    column->addWidget(plainLine(status, QStringLiteral("update_maps_status")));
  // Rows without a choice end here and never emit chosen.
  if (!offersChoice(entry.arrival)) return;
  auto* choice = new SegmentedChoice({keepMine, useFileText}, QStringLiteral("update_maps_choice_"));
  choice->setObjectName(QStringLiteral("update_maps_choice"));
  choice->setSelected(useFile ? 1 : 0);
  // The chosen copy must stand out in the dark palette too, where a pressed segment barely does.
  choice->setStyleSheet(QStringLiteral("QToolButton:checked { background: palette(highlight); color: palette(highlighted-text); }"));
  // A tap on the selected segment keeps it selected, so exactly one is always chosen.
  connect(choice, &SegmentedChoice::chosen, this, [this, mapId](int index) { emit chosen(mapId, index == 1); });
  column->addWidget(choice, 0, Qt::AlignLeft);
}

// The base class is constructed before state_, so the body gets a temporary state made from the
// same entries. Both start out equal, and from then on only state_ follows the user's choices.
ExistingMapsDialog::ExistingMapsDialog(const QList<ArrivalEntry>& entries, QWidget* parent)
    : AppDialog(dialogOptions(entries, ExistingMapsDialogState(entries)), parent), state_(entries) {
  setObjectName(QStringLiteral("update_maps_dialog"));
  // Must be found before the first showLossNote call, which uses the pointer without a check.
  lossNote_ = findChild<QWidget*>(QStringLiteral("update_maps_loss"));
  for (auto* row : findChildren<ExistingMapRow*>()) {
    connect(row, &ExistingMapRow::chosen, this, [this](const QString& mapId, bool useFile) {
      state_.choose(mapId, useFile);
      showLossNote();
    });
  }
  // Needed once at the start, since a newer file is chosen before any click and the warning must
  // already be visible.
  showLossNote();
  connect(findChild<QPushButton*>(QStringLiteral("update_maps_cancel")), &QPushButton::clicked, this, &QDialog::reject);
  connect(findChild<QPushButton*>(QStringLiteral("update_maps_apply")), &QPushButton::clicked, this, [this] {
    // Set before accept, so the result is in place when closing the dialog wakes the waiting
    // coroutine. Cancel leaves it without a value.
    result_ = state_.useFile();
    accept();
  });
}

// One map that uses its file is enough to show the warning; switching the last one back to the
// stored copy hides it.
void ExistingMapsDialog::showLossNote() { lossNote_->setVisible(!state_.useFile().isEmpty()); }

QCoro::Task<std::optional<QSet<QString>>> chooseExistingMaps(InterchangeHomeContext home, QList<ArrivalEntry> entries) {
  if (!home.screen) co_return std::nullopt;
  // The result read here is the dialog's own optional set, which hides the integer result of
  // QDialog.
  auto closed = closedDialogResult<std::optional<QSet<QString>>>(
      new ExistingMapsDialog(entries, home.screen), [](const ExistingMapsDialog& dialog) { return dialog.result(); }, std::nullopt);
  co_return co_await std::move(closed);
}

} // namespace corvane
