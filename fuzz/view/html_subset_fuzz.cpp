// A note or detail in the application's HTML subset, as a share file or an import brings it:
// read into the editor's document and written back as the node stores it, and as plain text.
#include "model/html_subset_text.h"
#include "view/editor_document.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString html = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  const corvane::EditorDocument document = corvane::buildEditorDocument(html);
  (void)corvane::editorDocumentToHtml(document);
  (void)document.toJsonText();
  (void)corvane::htmlToPlainText(html);
  (void)corvane::htmlToPlainText(html, true);
  return 0;
}
