#pragma once

#include "view/ui/styled_text_view.h"

namespace corvane {

// Shows a note in the application's HTML subset with its display math and the inline markdown
// of its text.
class RichNoteView : public StyledTextView {
  Q_OBJECT
 public:
  RichNoteView(UrlLauncher& launcher, QWidget* parent = nullptr);
  void setNoteHtml(const QString& html);
  // Spaces every line at `factor` times its natural height, from the next note on.
  void setLineHeight(double factor) { lineHeight_ = factor; }

 protected:
  void rebuild() override { setNoteHtml(html_); }

 private:
  QString html_;
  double lineHeight_ = 1.0;
};

} // namespace corvane
