/*
 * Parses markdown into a tree and writes it through a text cursor into the view's document, block
 * by block. `setMarkdown` renders everything at once, while `setStreamingMarkdown` keeps the
 * blocks already closed and writes only from there on. Both go through `writeMarkdown` and the
 * recursive `writeBlocks`, between the start and the end of a build. `firstBlock_` is shared by
 * all the writers and tells whether the document's current empty block is still to be used.
 */
#include "view/ui/markdown_math_view.h"

#include "view/inline_spans.h"
#include "view/latex_cleanup.h"
#include "view/markdown_closed_blocks.h"
#include "view/markdown_lists.h"
#include "view/math_markdown.h"

#include <QTextBlock>
#include <algorithm>
#include <QTextCursor>
#include <QTextList>
#include <QTextTable>

namespace corvane {
MarkdownMathView::MarkdownMathView(UrlLauncher& launcher, QWidget* parent) : StyledTextView(launcher, parent) {
  setObjectName(QStringLiteral("markdown-math-view"));
}

void MarkdownMathView::setMarkdown(const QString& markdown) {
  markdown_ = markdown;
  // Ends any streaming run, since its mark belongs to the content replaced here. The next
  // `setStreamingMarkdown` then starts from nothing, also after a `rebuild`.
  streaming_ = false;
  beginBuild();
  firstBlock_ = true;
  QTextCursor cursor(document());
  writeMarkdown(cursor, markdown);
  endBuild();
}

void MarkdownMathView::writeMarkdown(QTextCursor& cursor, const QString& markdown) {
  // Normalising can change the text's length, so it is done here, on a piece already cut out.
  // Offsets such as `closedEnd_` count in the raw markdown.
  const MarkdownNode root = parseMathMarkdown(normaliseMarkdownLists(normaliseLatex(markdown)));
  writeBlocks(cursor, root.children, 0);
}

void MarkdownMathView::setStreamingMarkdown(const QString& markdown) {
  // Only the closed prefix has to match, as the open part is rewritten anyway. With 40 characters
  // closed and 55 shown, a text of 60 continues if its first 40 are the same; one of 50 starts
  // afresh.
  const bool continues = streaming_ && markdown.size() >= markdown_.size() &&
                         QStringView(markdown).left(closedEnd_) == QStringView(markdown_).left(closedEnd_);
  if (!continues) {
    beginBuild();
    streaming_ = true;
    closedEnd_ = 0;
    closedMark_ = buildMark();
    closedFirstBlock_ = true;
  } else {
    resumeBuild(closedMark_);
  }
  markdown_ = markdown;
  firstBlock_ = closedFirstBlock_;
  QTextCursor cursor(document());
  cursor.movePosition(QTextCursor::End);
  const qsizetype end = closedMarkdownEnd(markdown, closedEnd_);
  if (end > closedEnd_) {
    // Only the newly closed stretch is written: with `closedEnd_` at 40 and `end` at 70, that is
    // the 30 characters from 40 on. The open part then begins at 70.
    writeMarkdown(cursor, markdown.mid(closedEnd_, end - closedEnd_));
    // The open part starts in a block of its own: removing it later must not take the separator
    // that ends the closed blocks, which carries their last block's format.
    // Only an untouched first block is taken as it is, as a whole render would take it.
    const QTextBlock last = cursor.block();
    // Empty text alone proves little: a horizontal rule or an empty list item at the start also
    // leaves an empty block at position 0, and reusing that block would overwrite it.
    const bool untouched = last.position() == 0 && last.text().isEmpty() && !last.textList() &&
                           !last.blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth);
    if (!untouched) cursor.insertBlock(QTextBlockFormat(), baseFormat());
    closedEnd_ = end;
    closedMark_ = buildMark();
    // Places the mark behind the separator inserted above, so that the separator counts as closed
    // content.
    closedMark_.position = cursor.position();
    closedFirstBlock_ = true;
  }
  writeMarkdown(cursor, markdown.mid(end));
  endBuild();
}

void MarkdownMathView::startBlock(QTextCursor& cursor, const QTextBlockFormat& format) {
  // An empty document already has one block. Inserting another for the first piece of content
  // would leave a blank line at the top.
  if (firstBlock_) cursor.setBlockFormat(format);
  else cursor.insertBlock(format, baseFormat());
  firstBlock_ = false;
}

void MarkdownMathView::writeBlocks(QTextCursor& cursor, const QList<MarkdownNode>& blocks, int indent) {
  for (const MarkdownNode& block : blocks) {
    QTextBlockFormat format;
    format.setIndent(indent);
    format.setBottomMargin(6);
    // Proportional height is given in percent, so a factor of 1.5 becomes 150.
    if (lineHeight_ != 1.0) format.setLineHeight(lineHeight_ * 100, QTextBlockFormat::ProportionalHeight);
    switch (block.kind) {
      case MarkdownKind::heading: {
        startBlock(cursor, format);
        QTextCharFormat heading = baseFormat();
        heading.setFontWeight(QFont::Bold);
        if (headingPixels_) {
          QFont font = heading.font();
          // Levels outside 1 to 3 take the nearest size: level 5 is clamped to 3 and reads index
          // 2.
          font.setPixelSize((*headingPixels_)[std::size_t(std::clamp(block.level, 1, 3) - 1)]);
          heading.setFont(font);
        } else {
          // A body of 10 points gives headings of 13.5, 12 and, from level 3 on, 10.5 points.
          heading.setFontPointSize(heading.font().pointSizeF() * (block.level <= 1 ? 1.35 : block.level == 2 ? 1.2 : 1.05));
        }
        writeSpans(cursor, inlineNodesToSpans(block.children, {.bold = true}), heading);
        break;
      }
      case MarkdownKind::bulletList:
      case MarkdownKind::orderedList: {
        QTextListFormat listFormat;
        listFormat.setStyle(block.kind == MarkdownKind::bulletList ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
        listFormat.setIndent(indent + 1);
        QTextList* list = nullptr;
        for (const MarkdownNode& item : block.children) {
          startBlock(cursor, format);
          // The first item's block creates the list and later ones join it, so an ordered list
          // keeps counting across its items, even with a nested list between them.
          if (list) list->add(cursor.block());
          else list = cursor.createList(listFormat);
          bool firstPart = true;
          for (const MarkdownNode& part : item.children) {
            if (part.kind == MarkdownKind::bulletList || part.kind == MarkdownKind::orderedList) {
              // A nested list is written by recursion, in blocks and a `QTextList` of its own, one
              // level deeper.
              writeBlocks(cursor, {part}, indent + 1);
              continue;
            }
            // An item's paragraphs share one line, so two paragraphs "a" and "b" become "a b".
            // Inline parts bring their own spacing and get no extra space.
            if (!firstPart && part.isBlock()) cursor.insertText(QStringLiteral(" "), baseFormat());
            writeSpans(cursor, inlineNodesToSpans(part.isBlock() ? part.children : QList<MarkdownNode>{part}, {}), baseFormat());
            firstPart = false;
          }
        }
        break;
      }
      case MarkdownKind::blockquote: writeBlocks(cursor, block.children, indent + 1); break;
      case MarkdownKind::codeBlock: {
        // Code sits on the surface colour behind a 4 px bar in the primary colour.
        startBlock(cursor, format);
        QTextTableFormat table;
        table.setBorder(0);
        table.setCellPadding(6);
        table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        QTextTable* frame = cursor.insertTable(1, 1, table);
        QTextTableCellFormat cell;
        cell.setLeftBorder(4);
        cell.setLeftBorderBrush(palette().color(QPalette::Highlight));
        cell.setLeftBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        cell.setBackground(palette().color(QPalette::AlternateBase));
        frame->cellAt(0, 0).setFormat(cell);
        QTextCursor inside = frame->cellAt(0, 0).firstCursorPosition();
        QTextCharFormat code = baseFormat();
        code.setFontFamilies({QStringLiteral("monospace")});
        const QStringList lines = plainContent(block).trimmed().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
          // The cell starts with one block, so three lines of code need only two insertions.
          if (i > 0) inside.insertBlock();
          inside.insertText(lines[i], code);
        }
        cursor = frame->lastCursorPosition();
        // Leaves the table for the block after it; otherwise whatever follows would be written
        // inside the code cell.
        cursor.movePosition(QTextCursor::NextBlock);
        break;
      }
      case MarkdownKind::rule:
        // The rule is a property of an otherwise empty block, and must be set before `startBlock`
        // applies the format.
        format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth, QTextLength(QTextLength::PercentageLength, 100));
        startBlock(cursor, format);
        break;
      case MarkdownKind::mathBlock:
        // Display math is given the flag directly instead of going through `startBlock`, so the
        // flag has to be cleared by hand.
        writeDisplayMath(cursor, {ContentSpanKind::displayMath, block.text, block.attribute}, firstBlock_);
        firstBlock_ = false;
        break;
      case MarkdownKind::table:
        // Each row becomes a plain line of text, such as "a  |  b  |  c" for three cells.
        for (const MarkdownNode& row : block.children) {
          startBlock(cursor, format);
          for (qsizetype c = 0; c < row.children.size(); ++c) {
            if (c > 0) cursor.insertText(QStringLiteral("  |  "), baseFormat());
            writeSpans(cursor, inlineNodesToSpans(row.children[c].children, {}), baseFormat());
          }
        }
        break;
      default:
        startBlock(cursor, format);
        writeSpans(cursor, inlineNodesToSpans(block.children, {}), baseFormat());
        break;
    }
  }
}

} // namespace corvane
