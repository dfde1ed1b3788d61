/*
 * Builds the field for each kind of node value, wraps it in the shared field dialog and returns
 * the task that yields the confirmed text. Tags and attributes go through the plain lines helpers,
 * note and details through the rich text one. Node text and link create the dialog themselves,
 * because Enter in their field has to be connected to its `submit()`. The plain fields return
 * their text on confirm even when it is unchanged, whereas the rich ones return nothing then.
 */
#include "editor/editors/ui/node_edit_dialogs.h"

#include "editor/editors/ui/lines_text_field.h"
#include "editor/editors/ui/node_field_dialog.h"
#include "view/ui/rich_text_controller.h"
#include "view/ui/rich_text_field.h"

#include <QLineEdit>
#include <QTextEdit>

namespace corvane {

namespace {

constexpr int fieldWidth = 520;

// The closure holds a plain pointer to the field and reads it only when called, so it must run
// while the field still exists.
NodeFieldDialogOptions linesDialog(QString objectName, QString title, QString confirmLabel, const QString& text,
                                   LinesTextField::Options lines, const QString& hint) {
  auto* field = new LinesTextField(text, lines);
  field->setObjectName(QStringLiteral("node_edit_field"));
  field->setPlaceholderText(hint);
  return {std::move(objectName), std::move(title), std::move(confirmLabel), field,
          [field] { return std::optional<QString>(field->toPlainText()); }};
}

QCoro::Task<std::optional<QString>> runLinesDialog(QWidget* parent, NodeFieldDialogOptions options) {
  // The width is set here and not in `linesDialog()`, since the node text dialog uses that too but
  // asks only for a minimum width.
  options.field->setFixedWidth(fieldWidth);
  return runNodeFieldDialog(parent, std::move(options));
}

// Note and details: the result is the subset HTML only when the document
// changed, so that an untouched editor confirms nothing; a document emptied on
// purpose gives an empty text.
QCoro::Task<std::optional<QString>> runRichDialog(QWidget* parent, QString objectName, QString title,
                                                  QString confirmLabel, const QString& html, const QString& hint) {
  auto* controller = new RichTextController(html);
  auto* field = new RichTextField(controller, {true, 120, 280});
  // Made the field's last child, so the editor goes before the document it
  // shows.
  controller->setParent(field);
  field->setObjectName(QStringLiteral("node_edit_field"));
  field->setFixedWidth(fieldWidth);
  field->editor()->setPlaceholderText(hint);
  return runNodeFieldDialog(parent, {std::move(objectName), std::move(title), std::move(confirmLabel), field,
                                     [controller]() -> std::optional<QString> {
                                       // The dialog still closes as accepted, but the caller
                                       // receives the same empty optional as after a cancel.
                                       if (!controller->isDirty()) return std::nullopt;
                                       // A document without HTML becomes an empty string inside
                                       // the optional, which the caller can tell apart from
                                       // "unchanged".
                                       return controller->toHtml().value_or(QString());
                                     }});
}

} // namespace

QCoro::Task<std::optional<QString>> editNodeText(QWidget* parent, QString text) {
  // One to five lines, with Enter submitting and Shift+Enter breaking the line.
  NodeFieldDialogOptions options = linesDialog(QStringLiteral("node_text_dialog"), QStringLiteral("Node text"),
                                               QStringLiteral("OK"), text, {1, 5, true}, QString());
  // The cast holds because `linesDialog()` always puts a `LinesTextField` there. It is taken
  // before `options` is moved into the dialog.
  auto* field = static_cast<LinesTextField*>(options.field);
  field->setMinimumWidth(360);
  auto* dialog = new NodeFieldDialog(std::move(options), parent);
  QObject::connect(field, &LinesTextField::submitted, dialog, &NodeFieldDialog::submit);
  return runNodeFieldDialog(dialog);
}

QCoro::Task<std::optional<QString>> editNodeNote(QWidget* parent, QString noteHtml) {
  // Only white space counts as no note: "  " gives "Add note", while markup without any text, such
  // as "<p></p>", still gives "Edit note".
  const QString title = noteHtml.trimmed().isEmpty() ? QStringLiteral("Add note") : QStringLiteral("Edit note");
  return runRichDialog(parent, QStringLiteral("node_note_dialog"), title, QStringLiteral("Save note"), noteHtml,
                       QStringLiteral("Write a note for this node..."));
}

QCoro::Task<std::optional<QString>> editNodeDetails(QWidget* parent, QString detailsHtml) {
  return runRichDialog(parent, QStringLiteral("node_details_dialog"), QStringLiteral("Edit details"),
                       QStringLiteral("Save details"), detailsHtml, QStringLiteral("Write details for this node..."));
}

QCoro::Task<std::optional<QString>> editNodeLink(QWidget* parent, QString link) {
  auto* field = new QLineEdit(link);
  field->setObjectName(QStringLiteral("node_edit_field"));
  field->setPlaceholderText(QStringLiteral("https://example.com/docs"));
  field->setFixedWidth(fieldWidth);
  outlineTextField(field);
  auto* dialog =
      new NodeFieldDialog({QStringLiteral("node_link_dialog"), QStringLiteral("Edit link"), QStringLiteral("Save link"),
                           field, [field] { return std::optional<QString>(field->text()); }},
                          parent);
  // A one-line field has no use for Enter as a break, so it confirms just as the button does.
  QObject::connect(field, &QLineEdit::returnPressed, dialog, &NodeFieldDialog::submit);
  return runNodeFieldDialog(dialog);
}

QCoro::Task<std::optional<QString>> editNodeTags(QWidget* parent, QString tagsText) {
  // Enter has to stay a line break here, as new lines separate tags; the field is 4 lines high at
  // first and scrolls beyond 10.
  return runLinesDialog(
      parent, linesDialog(QStringLiteral("node_tags_dialog"), QStringLiteral("Edit tags"), QStringLiteral("Save tags"),
                          tagsText, {4, 10, false}, QStringLiteral("tag-1, tag-2\nuse commas or new lines")));
}

QCoro::Task<std::optional<QString>> editNodeAttributes(QWidget* parent, QString attributesText) {
  // Each attribute takes a line, so Enter breaks the line here too and confirming is left to the
  // button.
  return runLinesDialog(parent, linesDialog(QStringLiteral("node_attributes_dialog"), QStringLiteral("Edit attributes"),
                                            QStringLiteral("Save attributes"), attributesText, {5, 12, false},
                                            QStringLiteral("priority: high\nowner: team\nflag")));
}

} // namespace corvane
