/*
 * Shows two tool buttons that undo and redo the edits of one map. A click acts on the map's
 * history, the history tells the listener registered here, and refresh() then sets the enabled
 * state and tooltip of both buttons from the history. The widget keeps a reference to the history
 * and unregisters in its destructor, so the history must outlive it.
 */
#include "editor/screen/ui/undo_redo_buttons.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include "editor/screen/ui/editor_bar_icons.h"
#include "model/commands/undo_histories.h"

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

QToolButton* historyButton(const char* name, EditorBarIcon icon, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(name));
  button->setAutoRaise(true);
  button->setIcon(editorBarIcon(icon, parent->palette()));
  return button;
}

} // namespace

// `mapId` is moved into the member first and the history is looked up with the member, which
// relies on mapId_ being declared before history_ in the class.
UndoRedoButtons::UndoRedoButtons(UndoHistories& histories, QString mapId, QWidget* parent)
    : QWidget(parent), histories_(histories), mapId_(std::move(mapId)), history_(histories.history(mapId_)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  undo_ = historyButton("map_editor_undo", EditorBarIcon::undo, this);
  redo_ = historyButton("map_editor_redo", EditorBarIcon::redo, this);
  row->addWidget(undo_);
  row->addWidget(redo_);
  connect(undo_, &QToolButton::clicked, this, [this] { undoMapEdit(histories_, mapId_); });
  // Asks the history itself, because the button's enabled state is refreshed with a delay and may
  // be out of date at the click.
  connect(redo_, &QToolButton::clicked, this, [this] {
    if (history_.canRedo()) history_.redo();
  });
  // A listener may be told from inside a step; the buttons follow once it returns.
  QPointer<UndoRedoButtons> guard(this);
  listener_ = history_.addListener([guard] {
    // The guard is tested when the listener is called. The timer has the widget as its context, so
    // a refresh still waiting when the widget is destroyed is dropped and the inner call needs no
    // test.
    if (guard) QTimer::singleShot(0, guard, [guard] { guard->refresh(); });
  });
  // The listener reports later changes only, so the initial state is read here.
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
