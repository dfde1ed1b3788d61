#include "editor/screen/ui/undo_redo_buttons.h"

#include "model/commands/undo_histories.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPointer>
#include <QStyle>
#include <QTimer>
#include <QToolButton>

namespace corvane {

QString undoTooltip(const UndoHistory& history) {
  const auto label = history.nextUndoLabel();
  return label ? QStringLiteral("Undo: ") + *label : QStringLiteral("Nothing to undo");
}

QString redoTooltip(const UndoHistory& history) {
  const auto label = history.nextRedoLabel();
  return label ? QStringLiteral("Redo: ") + *label : QStringLiteral("Nothing to redo");
}

namespace {

QToolButton* historyButton(const char* name, const QString& themeIcon, QStyle::StandardPixmap fallback,
                           QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setIcon(QIcon::fromTheme(themeIcon, parent->style()->standardIcon(fallback)));
  return button;
}

} // namespace

UndoRedoButtons::UndoRedoButtons(UndoHistories& histories, QString mapId, QWidget* parent)
    : QWidget(parent), histories_(histories), mapId_(std::move(mapId)), history_(histories.history(mapId_)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  undo_ = historyButton("map_editor_undo", QStringLiteral("edit-undo"), QStyle::SP_ArrowBack, this);
  redo_ = historyButton("map_editor_redo", QStringLiteral("edit-redo"), QStyle::SP_ArrowForward, this);
  row->addWidget(undo_);
  row->addWidget(redo_);
  connect(undo_, &QToolButton::clicked, this, [this] { undoMapEdit(histories_, mapId_); });
  connect(redo_, &QToolButton::clicked, this, [this] {
    if (history_.canRedo()) history_.redo();
  });
  // A listener may be told from inside a step; the buttons follow once it returns.
  QPointer<UndoRedoButtons> guard(this);
  listener_ = history_.addListener([guard] {
    if (guard) QTimer::singleShot(0, guard, [guard] { guard->refresh(); });
  });
  refresh();
}

UndoRedoButtons::~UndoRedoButtons() { history_.removeListener(listener_); }

void UndoRedoButtons::refresh() {
  undo_->setEnabled(history_.canUndo());
  undo_->setToolTip(undoTooltip(history_));
  redo_->setEnabled(history_.canRedo());
  redo_->setToolTip(redoTooltip(history_));
}

} // namespace corvane
