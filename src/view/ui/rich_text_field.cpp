/*
 * Puts a text editor on the controller's document and connects it to an optional formatting
 * toolbar. Every change of cursor, selection or format runs `editorChanged`, which remembers the
 * last non-empty selection and updates the buttons. A toolbar press goes the other way: `press`
 * picks the selection to act on, restores it in the editor and lets `apply` set or remove the
 * attribute.
 */
#include "view/ui/rich_text_field.h"

#include "view/text_document_bridge.h"
#include "view/ui/formatting_toolbar.h"
#include "view/ui/rich_text_controller.h"

#include <QFrame>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

namespace corvane {

RichTextField::RichTextField(RichTextController* controller, RichTextFieldOptions options, QWidget* parent)
    : QWidget(parent), controller_(controller) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  if (options.showToolbar) {
    toolbar_ = new FormattingToolbar(this);
    layout->addWidget(toolbar_);
    connect(toolbar_, &FormattingToolbar::pointerDown, this, [this] { pointerDownSelection_ = currentSelection(); });
    connect(toolbar_, &FormattingToolbar::attributePressed, this, &RichTextField::press);
  }

  auto* box = new QFrame(this);
  box->setObjectName(QStringLiteral("rich-text-box"));
  box->setStyleSheet(QStringLiteral("#rich-text-box { border: 1px solid palette(mid); border-radius: 4px; }"));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(10, 8, 10, 8);
  editor_ = new QTextEdit(box);
  editor_->setFrameShape(QFrame::NoFrame);
  // Pasted or dropped HTML would bypass the subset walker: only its plain text comes in.
  editor_->setAcceptRichText(false);
  // Edits go straight into the controller's document, with no copy to write back. `controller`
  // must not be null.
  editor_->setDocument(controller->document());
  boxLayout->addWidget(editor_);
  box->setMinimumHeight(options.minimumHeight);
  box->setMaximumHeight(options.maximumHeight);
  layout->addWidget(box);

  connect(editor_, &QTextEdit::cursorPositionChanged, this, &RichTextField::editorChanged);
  connect(editor_, &QTextEdit::selectionChanged, this, &RichTextField::editorChanged);
  // Toggling an attribute at a bare cursor moves neither cursor nor selection, so without this
  // signal the buttons would not follow.
  connect(editor_, &QTextEdit::currentCharFormatChanged, this, &RichTextField::editorChanged);
  editorChanged();
}

RichTextField::Selection RichTextField::currentSelection() const {
  const QTextCursor cursor = editor_->textCursor();
  return {cursor.selectionStart(), cursor.selectionEnd()};
}

void RichTextField::editorChanged() {
  const Selection selection = currentSelection();
  // Collapsed selections are not stored, so a click that collapses the selection does not erase
  // the remembered one. This happens without a toolbar too.
  if (!selection.collapsed()) lastSelection_ = selection;
  if (!toolbar_) return;
  for (TextAttribute attribute : {TextAttribute::bold, TextAttribute::italic, TextAttribute::underline,
                                  TextAttribute::strike, TextAttribute::background})
    toolbar_->setActive(attribute, selectionHas(attribute));
}

bool RichTextField::selectionHas(TextAttribute attribute) const {
  const QTextCursor cursor = editor_->textCursor();
  if (!cursor.hasSelection()) return attributesOf(editor_->currentCharFormat()).has(attribute);
  // Active only when every character of the selection has it.
  for (int position = cursor.selectionStart(); position < cursor.selectionEnd(); ++position) {
    QTextCursor probe(editor_->document());
    probe.setPosition(position);
    // `charFormat` describes the character before the cursor's position, so the probe has to end
    // one past the character it asks about. A selection from 2 to 5 probes characters 2, 3 and 4.
    probe.setPosition(position + 1, QTextCursor::KeepAnchor);
    // Paragraph ends are skipped so that an unformatted line break does not make a fully bold
    // selection count as not bold. A selection of nothing but paragraph ends therefore has every
    // attribute.
    if (probe.selectedText() == QChar::ParagraphSeparator) continue;
    if (!attributesOf(probe.charFormat()).has(attribute)) return false;
  }
  return true;
}

void RichTextField::press(TextAttribute attribute) {
  // Candidates in order: the live selection, the one noted at pointer down, then the last
  // non-empty one. If 3 to 8 was selected and has collapsed to 8, the noted 3 to 8 is used.
  Selection chosen = currentSelection();
  if (chosen.collapsed() && pointerDownSelection_) chosen = *pointerDownSelection_;
  if (chosen.collapsed() && !lastSelection_.collapsed()) chosen = lastSelection_;
  // The noted selection serves one press only.
  pointerDownSelection_.reset();
  // A remembered selection past the end of a document that has since shrunk is not restored.
  const int length = editor_->document()->characterCount() - 1;
  if (chosen.start >= 0 && chosen.end >= 0 && !chosen.collapsed() && chosen.end <= length &&
      !(chosen == currentSelection())) {
    QTextCursor cursor(editor_->document());
    cursor.setPosition(chosen.start);
    cursor.setPosition(chosen.end, QTextCursor::KeepAnchor);
    editor_->setTextCursor(cursor);
  }
  // Must follow the restoring above, since both calls read the live selection. If 3 of 5
  // characters are bold, the first press makes all 5 bold and the next one clears them.
  apply(attribute, selectionHas(attribute));
  editor_->setFocus();
  // The toolbar button has undone its own toggle, so its check mark is set here from the actual
  // format.
  editorChanged();
}

void RichTextField::apply(TextAttribute attribute, bool remove) {
  // Takes the format by value and returns the altered copy, so properties that `TextAttributes`
  // does not cover survive.
  const auto change = [&](QTextCharFormat format) {
    TextAttributes attributes = attributesOf(format);
    if (remove) attributes.clear(attribute);
    else attributes.set(attribute);
    // Only the touched attribute changes; the others keep what the format had.
    const QTextCharFormat wanted = charFormatFor(attributes);
    switch (attribute) {
      case TextAttribute::bold: format.setFontWeight(wanted.fontWeight()); break;
      case TextAttribute::italic: format.setFontItalic(wanted.fontItalic()); break;
      case TextAttribute::underline: format.setFontUnderline(wanted.fontUnderline()); break;
      case TextAttribute::strike: format.setFontStrikeOut(wanted.fontStrikeOut()); break;
      case TextAttribute::background:
        if (remove) format.clearBackground();
        else format.setBackground(wanted.background());
        break;
      // Links are not toggled here; the format comes back unchanged.
      case TextAttribute::link: break;
    }
    return format;
  };
  QTextCursor cursor = editor_->textCursor();
  if (!cursor.hasSelection()) {
    // Applies to the text typed next at the cursor.
    editor_->setCurrentCharFormat(change(editor_->currentCharFormat()));
    return;
  }
  // Groups the changes to single characters into one undo step.
  cursor.beginEditBlock();
  const int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  // Going one character at a time lets mixed text keep its differences: italic on a bold "ab" and
  // a plain "cd" gives bold italic and plain italic. Formatting does not change the length, so
  // `end` stays valid.
  for (int position = start; position < end; ++position) {
    QTextCursor piece(editor_->document());
    piece.setPosition(position);
    piece.setPosition(position + 1, QTextCursor::KeepAnchor);
    piece.setCharFormat(change(piece.charFormat()));
  }
  cursor.endEditBlock();
}

void RichTextField::hideEvent(QHideEvent* event) {
  // Focus is given up only if the editor itself holds it; focus on another widget is left alone.
  if (editor_->hasFocus()) editor_->clearFocus();
  QWidget::hideEvent(event);
}

} // namespace corvane
