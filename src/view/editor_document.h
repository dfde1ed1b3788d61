#pragma once

#include "view/text_attributes.h"

#include <nlohmann/json.hpp>

#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// One insert operation of the rich-text editor: a text with its attributes. A line break is an
// insert of "\n"; a document always ends with one.
struct EditorInsert {
  QString text;
  TextAttributes attributes;
  friend bool operator==(const EditorInsert&, const EditorInsert&) = default;
};

struct EditorDocument {
  QList<EditorInsert> operations;

  bool isEmpty() const { return operations.isEmpty(); }
  // Neighbouring inserts with equal attributes are merged, so two documents that show the same
  // text the same way serialise alike.
  void append(const QString& text, const TextAttributes& attributes = {});
  QString plainText() const;
  // [{"insert": text, "attributes": {...}}, ...]; "attributes" only when there are any.
  nlohmann::ordered_json toJson() const;
  QString toJsonText() const;
  friend bool operator==(const EditorDocument&, const EditorDocument&) = default;
};

EditorDocument htmlToEditorDocument(const QString& html);
// Blank or absent text gives an empty document; plain text without tags becomes lines without
// attributes.
EditorDocument buildEditorDocument(const std::optional<QString>& storedText);
// Lines as "<p>" paragraphs; trailing empty lines dropped; a document of nothing gives "".
QString editorDocumentToHtml(const EditorDocument& document);

} // namespace corvane
