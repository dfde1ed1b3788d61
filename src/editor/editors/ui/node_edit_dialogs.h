#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class QWidget;

namespace corvane {

// The modal dialogs that edit one field of a node. Each shows the field's current value and
// returns what the user confirmed, or nothing when cancelled or dismissed; none of them changes
// the map: the caller parses the result and pushes the command. Returned texts are as typed.

// "Node text": the node's text, or an empty text for a new node.
QCoro::Task<std::optional<QString>> editNodeText(QWidget* parent, QString text);
// "Add note" / "Edit note": the app-subset HTML, only when the document was changed.
QCoro::Task<std::optional<QString>> editNodeNote(QWidget* parent, QString noteHtml);
// "Edit details": the app-subset HTML, only when the document was changed.
QCoro::Task<std::optional<QString>> editNodeDetails(QWidget* parent, QString detailsHtml);
// "Edit link": the field's text.
QCoro::Task<std::optional<QString>> editNodeLink(QWidget* parent, QString link);
// "Edit tags": the tags joined by ", " in, the field's text out.
QCoro::Task<std::optional<QString>> editNodeTags(QWidget* parent, QString tagsText);
// "Edit attributes": the visible attributes one per line in, the field's text out.
QCoro::Task<std::optional<QString>> editNodeAttributes(QWidget* parent, QString attributesText);

} // namespace corvane
