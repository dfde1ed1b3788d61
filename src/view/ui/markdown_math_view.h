#pragma once

#include "view/markdown_tree.h"
#include "view/ui/styled_text_view.h"

#include <array>
#include <optional>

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
  // Headings of levels 1, 2 and 3 (and deeper) at these pixel sizes, from the next text on; by
  // default they are scaled from the body's size.
  void setHeadingPixelSizes(std::array<int, 3> sizes) { headingPixels_ = sizes; }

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
  std::optional<std::array<int, 3>> headingPixels_;
};

} // namespace corvane
