/*
 * Builds the confirmation dialog for a revert and turns its result into a bool. The helpers create
 * the content and buttons before the base class is constructed, and the constructor then finds the
 * buttons by object name to set their keys and signals.
 */
#include "analysis/runs/revert/ui/revert_preview_dialog.h"

#include "analysis/runs/revert/revert_preview_texts.h"
#include "app/frame/buttons.h"
#include "app/frame/dialog_closed.h"
#include "app/frame/plain_text.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace corvane {

namespace {

constexpr int kDialogWidth = 480;

QLabel* paragraph(const QString& text, const QString& objectName = {}) {
  QLabel* label = plainLabel(text);
  label->setWordWrap(true);
  if (!objectName.isEmpty()) label->setObjectName(objectName);
  return label;
}

QScrollArea* previewBody(const RevertPlan& preview, const std::optional<AnalysisLens>& lens) {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);
  column->addWidget(paragraph(revertRemovesText(preview, lens), QStringLiteral("ca_revert_removes")));
  // The paragraph is left out altogether when no node is kept.
  if (const std::optional<QString> keeps = revertKeepsText(preview))
    column->addWidget(paragraph(*keeps, QStringLiteral("ca_revert_keeps")));
  column->addWidget(paragraph(QStringLiteral("You can undo this.")));
  column->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // The body follows the width of the scroll area, so the wrapped labels break to fit it and no
  // horizontal bar is needed.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The scroll area takes ownership of the body, so returning it hands over the whole tree.
  scroll->setWidget(body);
  return scroll;
}

AppDialog::Options previewOptions(const RevertPlan& preview, const std::optional<AnalysisLens>& lens) {
  AppDialog::Options options;
  options.title = QStringLiteral("Revert this analysis?");
  QScrollArea* body = previewBody(preview, lens);
  options.content = body;
  options.scrollingContent = body;
  // A plain push button is the outlined one in this style.
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  // The constructor looks up both buttons by these names and uses the results unchecked, so a name
  // has to change in both places.
  cancel->setObjectName(QStringLiteral("ca_revert_cancel"));
  sizeActionButton(cancel);
  options.actions = {cancel, filledButton(QStringLiteral("Revert"), QStringLiteral("ca_revert_confirm"))};
  return options;
}

} // namespace

RevertPreviewDialog::RevertPreviewDialog(const RevertPlan& preview, const std::optional<AnalysisLens>& lens, QWidget* parent)
    : AppDialog(previewOptions(preview, lens), parent) {
  setObjectName(QStringLiteral("ca_revert_dialog"));
  auto* cancel = findChild<QPushButton*>(QStringLiteral("ca_revert_cancel"));
  auto* confirm = findChild<QPushButton*>(QStringLiteral("ca_revert_confirm"));
  // Enter alone must not take a run out of the map.
  cancel->setDefault(true);
  // Push buttons in a dialog are auto-default, so this one would otherwise become the default when
  // focused.
  confirm->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
  // The width is fixed at the start and the height comes from the size hint.
  resize(kDialogWidth, sizeHint().height());
}

// Not a coroutine itself: the dialog is created during the call, before the returned task is
// awaited.
QCoro::Task<bool> confirmRevert(QWidget* parent, RevertPlan preview, std::optional<AnalysisLens> lens) {
  auto* dialog = new RevertPreviewDialog(preview, lens, parent);
  return closedDialogResult<bool>(
      dialog, [](const RevertPreviewDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

} // namespace corvane
