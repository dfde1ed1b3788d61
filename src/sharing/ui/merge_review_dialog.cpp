/*
 * Builds the dialog that shows a merge plan and returns what the user decided. reviewOptions
 * assembles the content and buttons from the plan before the AppDialog base is constructed; the
 * constructor then finds the buttons by object name and ties each to a choice. A refused plan
 * takes a shorter path, with an explanation in place of the counts and no Apply button.
 * showMergeReview opens the dialog and reads choice() once it has closed. The dialog only reports
 * the decision; it does not carry out the merge.
 */
#include "sharing/ui/merge_review_dialog.h"

#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/plain_text.h"
#include "sharing/ui/share_import_texts.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace corvane {

namespace {

constexpr int kBodyWidth = 440;
constexpr int kMaxBodyHeight = 480;
// The cap applies to adds, updates and deletes separately, so the details hold at most 150 lines.
constexpr qsizetype kListedPerKind = 50;

QLabel* wrapped(const QString& text) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  return label;
}

struct CountLine {
  QString label;
  qsizetype count;
  QString description;
};

// One grid row for each kind of change that occurs, with the number on the left and its meaning on
// the right.
QWidget* countLines(const MergePlan& plan) {
  const QList<CountLine> lines{{QStringLiteral("Add"), qsizetype(plan.adds.size()), QStringLiteral("new here")},
                               {QStringLiteral("Update"), qsizetype(plan.updates.size()), QStringLiteral("changed by the sender")},
                               {QStringLiteral("Delete"), qsizetype(plan.deletes.size()), QStringLiteral("deleted by the sender")},
                               {QStringLiteral("Keep"), plan.keeps, QStringLiteral("yours is newer")}};
  auto* box = new QWidget;
  auto* grid = new QGridLayout(box);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->setColumnMinimumWidth(0, 48);
  grid->setColumnStretch(1, 1);
  // Counted apart from the loop, so a skipped kind leaves no gap: with no updates, Delete takes
  // the row right after Add.
  int row = 0;
  for (const CountLine& line : lines) {
    if (line.count <= 0) continue;
    QLabel* count = plainLabel(QString::number(line.count));
    // The names come from the label, giving share_sync_count_add and share_sync_line_add, so
    // rewording a label also renames its widgets.
    count->setObjectName(QStringLiteral("share_sync_count_") + line.label.toLower());
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(count, row, 0);
    QLabel* text = wrapped(line.label + QStringLiteral(" \u2014 ") + line.description);
    text->setObjectName(QStringLiteral("share_sync_line_") + line.label.toLower());
    grid->addWidget(text, row, 1);
    ++row;
  }
  return box;
}

// The noun follows the number: "1 change edited on both sides", but "3 changes edited on both
// sides".
QWidget* conflictBox(qsizetype conflicts) {
  auto* frame = new QFrame;
  frame->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QVBoxLayout(frame);
  QLabel* count = wrapped(QString::number(conflicts) + QStringLiteral(" change") + (conflicts == 1 ? QString() : QStringLiteral("s")) +
                          QStringLiteral(" edited on both sides"));
  count->setObjectName(QStringLiteral("share_sync_conflicts"));
  QFont font = count->font();
  font.setWeight(QFont::DemiBold);
  count->setFont(font);
  layout->addWidget(count);
  layout->addWidget(wrapped(QStringLiteral("Neither of you had seen the other. One version is kept; you can undo the whole import if it "
                                           "picked the wrong one.")));
  return frame;
}

// One line per row: a sign for the kind, the table and the origin id. Rows past the cap are left
// out without a note; the full totals stand in countLines.
QStringList detailLines(const MergePlan& plan) {
  QStringList lines;
  const auto listChanges = [&lines](const std::vector<RowChange>& changes, const QString& sign) {
    for (qsizetype i = 0; i < qsizetype(changes.size()) && i < kListedPerKind; ++i)
      lines << sign + QStringLiteral(" ") + QString::fromStdString(changes[i].table) + QStringLiteral("  ") + changes[i].originId;
  };
  listChanges(plan.adds, QStringLiteral("+"));
  listChanges(plan.updates, QStringLiteral("~"));
  for (qsizetype i = 0; i < qsizetype(plan.deletes.size()) && i < kListedPerKind; ++i)
    lines << QStringLiteral("\u2212 ") + QString::fromStdString(plan.deletes[i].table) + QStringLiteral("  ") + plan.deletes[i].originId;
  return lines;
}

// A collapsed list that the toggle opens. The label's text is built up front, so opening it only
// changes visibility.
QWidget* detailsSection(const MergePlan& plan) {
  auto* section = new QWidget;
  section->setObjectName(QStringLiteral("share_sync_details"));
  auto* layout = new QVBoxLayout(section);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* toggle = new QToolButton;
  toggle->setObjectName(QStringLiteral("share_sync_details_toggle"));
  toggle->setText(QStringLiteral("Details"));
  toggle->setCheckable(true);
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setArrowType(Qt::RightArrow);
  toggle->setAutoRaise(true);
  QLabel* lines = plainLabel(detailLines(plan).join(QLatin1Char('\n')));
  lines->setObjectName(QStringLiteral("share_sync_details_lines"));
  lines->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lines->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont mono = lines->font();
  mono.setFamilies({QStringLiteral("monospace")});
  mono.setStyleHint(QFont::Monospace);
  lines->setFont(mono);
  // Starts hidden to match the unchecked toggle and its right-pointing arrow; the handler below
  // runs only when the state changes.
  lines->setVisible(false);
  // Passing `lines` as the context ends the connection with the label, so the lambda cannot run on
  // it after it is destroyed.
  QObject::connect(toggle, &QToolButton::toggled, lines, [toggle, lines](bool open) {
    toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    lines->setVisible(open);
  });
  layout->addWidget(toggle, 0, Qt::AlignLeft);
  layout->addWidget(lines);
  return section;
}

QWidget* reviewBody(const MergePlan& plan, const QString& title, const QStringList& notes) {
  auto* body = new QWidget;
  auto* layout = new QVBoxLayout(body);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  // Returns early, so a refused plan shows none of its counts, conflicts, warnings or notes.
  if (plan.refusal) {
    layout->addWidget(wrapped(QStringLiteral("The sender has forgotten deletions that you may never have seen, so merging this file could "
                                             "bring back things they deleted.")));
    layout->addWidget(wrapped(QStringLiteral("Importing it as a separate copy is safe: it leaves ") + quotedTitle(title) +
                              QStringLiteral(" alone.")));
    layout->addStretch(1);
    return body;
  }
  QLabel* heading = wrapped(QStringLiteral("Into ") + quotedTitle(title));
  heading->setObjectName(QStringLiteral("share_sync_heading"));
  setHeadingFont(heading, 1.15);
  layout->addWidget(heading);
  layout->addWidget(countLines(plan));
  if (plan.conflicts > 0) layout->addWidget(conflictBox(plan.conflicts));
  // The plan's own warnings come first, then the caller's notes, all as the same kind of
  // paragraph.
  for (const QString& text : plan.warnings + notes) {
    QLabel* paragraph = wrapped(text);
    paragraph->setObjectName(QStringLiteral("share_sync_note"));
    layout->addWidget(paragraph);
  }
  // Kept rows are not listed in the details, so a plan that only keeps rows shows its count but no
  // toggle.
  if (!plan.adds.empty() || !plan.updates.empty() || !plan.deletes.empty()) layout->addWidget(detailsSection(plan));
  layout->addStretch(1);
  return body;
}

// Runs before the dialog object exists, so it can use only its arguments. The widgets are made
// without a parent and handed over through the options.
AppDialog::Options reviewOptions(const MergePlan& plan, const QString& title, const QStringList& notes) {
  AppDialog::Options options;
  options.title = plan.refusal ? QStringLiteral("Cannot merge this file") : QStringLiteral("Review changes");
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  QWidget* body = reviewBody(plan, title, notes);
  body->setFixedWidth(kBodyWidth);
  scroll->setWidget(body);
  // The extra 16 pixels leave room for the vertical scroll bar; horizontal scrolling is off, so a
  // narrower area would cut the text. A body 300 high gets a minimum of 300, one of 900 gets 480.
  scroll->setFixedWidth(kBodyWidth + 16);
  // Tall enough for a usual review without scrolling; a long one scrolls inside the dialog.
  scroll->setMinimumHeight(std::min(body->sizeHint().height(), kMaxBodyHeight));
  options.content = scroll;
  options.scrollingContent = scroll;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("share_sync_cancel")),
                     textButton(QStringLiteral("Import as a separate copy"), QStringLiteral("share_sync_copy"))};
  // The other two buttons are offered either way, so a refused file can still be imported as a
  // copy.
  if (!plan.refusal) options.actions << filledButton(QStringLiteral("Apply"), QStringLiteral("share_sync_apply"));
  return options;
}

} // namespace

// There is no default case, so a compiler can point out a choice added without a text. A value
// outside the enum gives an empty string.
QString syncPreviewChoiceText(SyncPreviewChoice choice) {
  switch (choice) {
    case SyncPreviewChoice::apply: return QStringLiteral("SyncPreviewChoice.apply");
    case SyncPreviewChoice::copy: return QStringLiteral("SyncPreviewChoice.copy");
    case SyncPreviewChoice::cancel: return QStringLiteral("SyncPreviewChoice.cancel");
  }
  return {};
}

MergeReviewDialog::MergeReviewDialog(const MergePlan& plan, const QString& title, const QStringList& notes, QWidget* parent)
    : AppDialog(reviewOptions(plan, title, notes), parent) {
  setObjectName(QStringLiteral("share_sync_preview"));
  const auto choose = [this](const QString& key, SyncPreviewChoice choice) {
    // The lookup finds nothing for Apply when the plan was refused, and that choice is then simply
    // not connected.
    if (auto* button = findChild<QPushButton*>(key)) connect(button, &QPushButton::clicked, this, [this, choice] {
        // Stored before accept(), because closing the dialog is what leads to choice() being read.
        // Cancel goes through accept() as well, so the dialog's result code does not tell the
        // choices apart; closing by other means leaves the initial cancel.
        choice_ = choice;
        accept();
      });
  };
  choose(QStringLiteral("share_sync_cancel"), SyncPreviewChoice::cancel);
  choose(QStringLiteral("share_sync_copy"), SyncPreviewChoice::copy);
  choose(QStringLiteral("share_sync_apply"), SyncPreviewChoice::apply);
}

// Not a coroutine itself: the dialog is built during the call, and `plan` is read only by the
// constructor, which copies what it shows into widgets.
QCoro::Task<SyncPreviewChoice> showMergeReview(QWidget* parent, QStringList notes, const MergePlan& plan, QString title) {
  auto* dialog = new MergeReviewDialog(plan, title, notes, parent);
  return closedDialogResult<SyncPreviewChoice>(
      dialog, [](const MergeReviewDialog& shown) { return shown.choice(); }, SyncPreviewChoice::cancel);
}

} // namespace corvane
