#pragma once

#include "model/node_attribute.h"

#include <QString>
#include <QStringList>

namespace corvane {

// The tags as the tags editor shows them: joined by ", ".
QString tagsEditorText(const QStringList& tags);

// The tags read back from the editor's text. Pieces are cut at "," and "\n"; an
// old tag that itself holds one of them and still stands whole in the text is
// kept exactly as it was instead of being cut. Tags are trimmed, empty ones
// skipped and repeats dropped (the first one stays).
QStringList parseTagsText(const QString& text, const QStringList& oldTags);

// One visible attribute as the attributes editor shows it: "key: value", or the
// key alone when the value is blank. A value with line breaks spans several
// lines.
QString attributeEntryText(const NodeAttribute& attribute);
// The visible attributes one entry per line.
QString attributesEditorText(const NodeAttributeList& visible);

// The attributes read back from the editor's text, in its order. An old visible
// attribute whose whole entry still stands unchanged is kept exactly (so a
// value of several lines survives); every other line is "key: value" (split at
// its first colon), or a key alone; blank lines and lines without a key are
// skipped. Equal keys are not merged.
NodeAttributeList parseAttributesText(const QString& text, const NodeAttributeList& oldVisible);

// What the attributes editor's text writes: the visible attributes parsed
// against the menu-time node's, then the fresh node's reserved ones; a reserved
// key typed into the text is dropped, so the editor can neither change nor
// remove them.
NodeAttributeList editedAttributes(const QString& text, const NodeAttributeList& menuTime,
                                   const NodeAttributeList& fresh);

} // namespace corvane
