#pragma once

#include "view/editor_document.h"

#include <QTextCharFormat>

class QTextDocument;

namespace corvane {

// How the editor shows each attribute. Links are coloured but not underlined, so that reading a
// format back never mistakes a link for underlined text.
QTextCharFormat charFormatFor(const TextAttributes& attributes);
TextAttributes attributesOf(const QTextCharFormat& format);

// Fills `target` with the document, built through text cursors and character formats only, so
// that no stored text is ever read as markup. The document's final line break ends its last
// block.
void writeEditorDocument(QTextDocument& target, const EditorDocument& document);
// The document of the editor's text: one line per block, embedded objects skipped.
EditorDocument readEditorDocument(const QTextDocument& source);

} // namespace corvane
