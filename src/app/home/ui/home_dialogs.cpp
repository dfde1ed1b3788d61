/*
 * Asks the library's two questions, what a map is to be called and whether it may be deleted, and
 * returns each answer as an awaitable task. Free functions build the body and the buttons first,
 * giving them object names; once the dialog exists, its children are found again by those names
 * and connected. The name strings must therefore match in both places. The answer is read from the
 * closed dialog, with an empty name or false as the fallback.
 */
#include "app/home/ui/home_dialogs.h"

#include "app/home/map_templates.h"
#include "app/frame/buttons.h"
#include "app/home/ui/home_icons.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Runs in the base-class initialiser of MapNameDialog, before there is a dialog to connect
// anything to. It therefore only builds widgets, and the constructor body does the wiring.
AppDialog::Options nameDialogOptions(const std::optional<QString>& initialName, const QString& title,
                                     const QString& confirmLabel) {
  auto* body = new QWidget;
  body->setMinimumWidth(360);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* label = new QLabel(QStringLiteral("Map name"));
  column->addWidget(label);
  // Without an initial name the field starts blank, which is the case for a new map.
  auto* field = new QLineEdit(initialName.value_or(QString()));
  field->setObjectName(QStringLiteral("map_name_field"));
  field->setAccessibleName(QStringLiteral("Map name"));
  field->setMinimumHeight(34);
  label->setBuddy(field);
  column->addWidget(field);
  AppDialog::Options options;
  options.title = title;
  options.content = body;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("map_name_cancel")),
                     filledButton(confirmLabel, QStringLiteral("map_name_confirm"))};
  return options;
}

// Works like nameDialogOptions: it names the buttons and leaves connecting them to
// deleteMapConfirmation.
AppDialog::Options deleteOptions(const QString& title) {
  auto* body = new QWidget;
  body->setMaximumWidth(440);
  auto* column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  auto* icon = new QLabel;
  // No dialog exists yet, so the colours come from the palette of the still parentless body.
  icon->setPixmap(homeIcon(HomeIcon::deleteForever, body->palette(), errorColor(body->palette())).pixmap(32, 32));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* text = new QLabel(QStringLiteral("This permanently removes the map and all of its nodes, edges, styles, and AI "
                                         "research notes.\n\nThis action cannot be undone."));
  text->setObjectName(QStringLiteral("delete_map_body"));
  text->setWordWrap(true);
  column->addWidget(text);
  AppDialog::Options options;
  // The title stands in curly quotes: a map called Plans gives Delete “Plans”?
  options.title = QStringLiteral("Delete \u201C") + title + QStringLiteral("\u201D?");
  options.content = body;
  options.actions = {textButton(QStringLiteral("Cancel"), QStringLiteral("delete_map_cancel")),
                     filledButton(QStringLiteral("Delete"), QStringLiteral("delete_map_confirm"),
                                  errorColor(body->palette()))};
  return options;
}

// Not a coroutine itself: the dialog is created during the call, and the task handed back is the
// one from closedDialogResult. A cancelled dialog and the fallback both give nullopt, so callers
// have one case to handle.
QCoro::Task<std::optional<QString>> askName(QWidget* parent, std::optional<QString> initialName, QString title,
                                            QString confirmLabel) {
  return closedDialogResult<std::optional<QString>>(
      new MapNameDialog(std::move(initialName), title, confirmLabel, parent),
      [](const MapNameDialog& dialog) { return dialog.name(); }, std::nullopt);
}

} // namespace

MapNameDialog::MapNameDialog(std::optional<QString> initialName, const QString& title, const QString& confirmLabel,
                             QWidget* parent)
    : AppDialog(nameDialogOptions(initialName, title, confirmLabel), parent) {
  setObjectName(QStringLiteral("map_name_dialog"));
  // A name that differs from the one set in nameDialogOptions would give null here, and the next
  // statement uses the pointer at once.
  field_ = findChild<QLineEdit*>(QStringLiteral("map_name_field"));
  // Typing replaces the whole initial name.
  field_->setSelection(0, int(field_->text().size()));
  field_->setFocus();
  // Enter submits through the field alone: a dialog's default button would close it even when
  // the name is empty.
  for (auto* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  connect(field_, &QLineEdit::returnPressed, this, &MapNameDialog::submit);
  // The button goes to submit, not straight to accept, so a click passes the same empty-name check
  // as Enter.
  connect(findChild<QPushButton*>(QStringLiteral("map_name_confirm")), &QPushButton::clicked, this,
          &MapNameDialog::submit);
  // Rejecting never touches name_, so name() stays empty after Cancel.
  connect(findChild<QPushButton*>(QStringLiteral("map_name_cancel")), &QPushButton::clicked, this, &QDialog::reject);
}

// The name is stored before accept, because accept emits the closing signals and whoever reacts to
// them may read name() straight away.
void MapNameDialog::submit() {
  std::optional<QString> name = trimmedMapName(field_->text());
  if (!name) return;
  name_ = std::move(name);
  accept();
}

QCoro::Task<std::optional<QString>> askNewMapName(QWidget* parent) {
  return askName(parent, std::nullopt, QStringLiteral("New mind map"), QStringLiteral("Create"));
}

QCoro::Task<std::optional<QString>> askRenamedMapName(QWidget* parent, QString currentTitle) {
  return askName(parent, std::move(currentTitle), QStringLiteral("Rename map"), QStringLiteral("Rename"));
}

// Needs no subclass, since the answer is just the dialog's result code. Only the confirm button is
// connected to accept here; Escape rejects and so counts as a no.
QCoro::Task<bool> deleteMapConfirmation(QWidget* parent, QString title) {
  auto* dialog = new AppDialog(deleteOptions(title), parent);
  dialog->setObjectName(QStringLiteral("delete_map_dialog"));
  QObject::connect(dialog->findChild<QPushButton*>(QStringLiteral("delete_map_confirm")), &QPushButton::clicked, dialog,
                   &QDialog::accept);
  QObject::connect(dialog->findChild<QPushButton*>(QStringLiteral("delete_map_cancel")), &QPushButton::clicked, dialog,
                   &QDialog::reject);
  return closedDialogResult<bool>(
      dialog, [](const AppDialog& shown) { return shown.result() == QDialog::Accepted; }, false);
}

} // namespace corvane
