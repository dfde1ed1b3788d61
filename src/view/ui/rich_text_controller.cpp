/*
 * Fills a text document from stored text and reads it back as HTML or as JSON. The JSON taken
 * right after loading is the baseline that `isDirty` compares with.
 */
#include "view/ui/rich_text_controller.h"

#include "view/reply_editor_html.h"
#include "view/text_document_bridge.h"

#include <QTextDocument>

namespace corvane {

RichTextController::RichTextController(const std::optional<QString>& initialText, QObject* parent)
    : QObject(parent), document_(std::make_unique<QTextDocument>()) {
  writeEditorDocument(*document_, buildEditorDocument(initialText));
  // Compared with what the editor reads back, so that an untouched note is never dirty.
  initialJson_ = operationsJson();
}

// Defined here because the header only declares `QTextDocument`, and `unique_ptr` needs the full
// type to delete it.
RichTextController::~RichTextController() = default;

QString RichTextController::operationsJson() const { return readEditorDocument(*document_).toJsonText(); }

std::optional<QString> RichTextController::toHtml() const {
  const QString html = editorDocumentToHtml(readEditorDocument(*document_));
  if (html.trimmed().isEmpty()) return std::nullopt;
  return html;
}

// Reads the whole document on each call. An edit that is taken back counts as clean again.
bool RichTextController::isDirty() const { return operationsJson() != initialJson_; }

std::unique_ptr<RichTextController> openReplyInRichEditor(const QString& text, const std::optional<QString>& storedHtml) {
  return std::make_unique<RichTextController>(replyEditorHtml(text, storedHtml));
}

} // namespace corvane
