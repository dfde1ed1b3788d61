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
  // For a reply that streams: `markdown` continues what was set before. The blocks that can no
  // longer change are written once and kept as laid out; only the open last block is written
  // again. Anything that does not continue the shown text is shown afresh.
  void setStreamingMarkdown(const QString& markdown);
  const QString& markdown() const { return markdown_; }
  // Spaces every line at `factor` times its natural height, from the next text on.
  void setLineHeight(double factor) { lineHeight_ = factor; }

 protected:
  void rebuild() override { setMarkdown(markdown_); }

 private:
  void writeBlocks(QTextCursor& cursor, const QList<MarkdownNode>& blocks, int indent);
  void startBlock(QTextCursor& cursor, const QTextBlockFormat& format);

  void writeMarkdown(QTextCursor& cursor, const QString& markdown);

  QString markdown_;
  bool firstBlock_ = true;
  // While streaming: how much of the markdown is written as closed blocks, and where they end.
  bool streaming_ = false;
  qsizetype closedEnd_ = 0;
  BuildMark closedMark_;
  bool closedFirstBlock_ = true;
  double lineHeight_ = 1.0;
};

} // namespace corvane
