#pragma once

#include "view/markdown_tree.h"
#include "view/ui/styled_text_view.h"

namespace corvane {

// Shows markdown with inline and display math and clickable arXiv citations: chat messages and
// research answers.
class MarkdownMathView : public StyledTextView {
  Q_OBJECT
 public:
  MarkdownMathView(UrlLauncher& launcher, QWidget* parent = nullptr);
  void setMarkdown(const QString& markdown);

 protected:
  void rebuild() override { setMarkdown(markdown_); }

 private:
  void writeBlocks(QTextCursor& cursor, const QList<MarkdownNode>& blocks, int indent);
  void startBlock(QTextCursor& cursor, const QTextBlockFormat& format);

  QString markdown_;
  bool firstBlock_ = true;
};

} // namespace corvane
