#pragma once

#include "view/text_attributes.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QTextEdit;

namespace corvane {

class FormattingToolbar;
class RichTextController;

struct RichTextFieldOptions {
  bool showToolbar = true;
  int minimumHeight = 80;
  int maximumHeight = 320;
};

// A bordered rich-text editor bound to a controller, optionally under the formatting toolbar.
// The toolbar acts on the selection the user made even after a click into the toolbar has
// collapsed it.
class RichTextField : public QWidget {
  Q_OBJECT
 public:
  RichTextField(RichTextController* controller, RichTextFieldOptions options = {}, QWidget* parent = nullptr);

  QTextEdit* editor() const { return editor_; }
  FormattingToolbar* toolbar() const { return toolbar_; }

 protected:
  void hideEvent(QHideEvent* event) override;

 private:
  struct Selection {
    int start = 0;
    int end = 0;
    bool collapsed() const { return start == end; }
    friend bool operator==(const Selection&, const Selection&) = default;
  };

  Selection currentSelection() const;
  void editorChanged();
  void press(TextAttribute attribute);
  bool selectionHas(TextAttribute attribute) const;
  void apply(TextAttribute attribute, bool remove);

  QPointer<RichTextController> controller_;
  QTextEdit* editor_ = nullptr;
  FormattingToolbar* toolbar_ = nullptr;
  std::optional<Selection> pointerDownSelection_;
  Selection lastSelection_;
};

} // namespace corvane
