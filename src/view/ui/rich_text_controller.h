#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTextDocument;

namespace corvane {

// The rich-text field's controller: the editor's document, made from stored HTML or plain text
// and read back as HTML. Whoever makes it owns it; destroying it disposes the document.
class RichTextController : public QObject {
  Q_OBJECT
 public:
  explicit RichTextController(const std::optional<QString>& initialText = std::nullopt, QObject* parent = nullptr);
  ~RichTextController() override;

  QTextDocument* document() const { return document_.get(); }
  // Nothing when the text is blank, so that editors store no note.
  std::optional<QString> toHtml() const;
  bool isDirty() const;

 private:
  QString operationsJson() const;

  std::unique_ptr<QTextDocument> document_;
  QString initialJson_;
};

// A controller for editing a chat reply (its text and, when it has one, its stored HTML).
std::unique_ptr<RichTextController> openReplyInRichEditor(const QString& text, const std::optional<QString>& storedHtml);

} // namespace corvane
