#pragma once

#include <QString>

namespace corvane {

// The id a prompt shows for a node: its first 8 characters, the whole id when shorter. The
// applier resolves such ids back to the node.
QString shortNodeId(const QString& id);

// A note or detail as one line of plain text for a prompt. Unlike the display text, the ampersand
// entity is decoded before the others, so an escaped entity in the stored HTML reaches the model
// decoded twice ("&amp;lt;" becomes "<").
QString htmlToPromptText(const QString& html);

// White space collapsed and trimmed; past 220 characters, the first 220 and "…".
QString clipSummary(const QString& text);

// The text without its trailing white space; cut in place, as outlines of large maps are long.
QString withoutTrailingSpace(QString text);

} // namespace corvane
