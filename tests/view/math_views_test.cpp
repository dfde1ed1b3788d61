/*
 * Shows markdown and HTML notes in their real widgets and checks what is displayed and where
 * clicks lead. Links and citations become numbered tap targets, in the order they appear, and
 * activating one passes its address to a link handler or to the launcher. The recording launcher
 * keeps these addresses in a list, so no browser opens. Two tests also save a picture of the view
 * for looking at.
 */
#include "pinned_fonts.h"
#include "recording_url_launcher.h"
#include "view/ui/markdown_math_view.h"
#include "view/ui/rich_note_view.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// The on-screen centre of the first character whose link target is `index`.
QPoint pointOfTarget(StyledTextView& view, int index) {
  // A target's number is part of its internal address, so target 0 is found under `cvx-tap:0` and
  // not under its web address.
  const QString href = QStringLiteral("cvx-tap:") + QString::number(index);
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      if (it.fragment().charFormat().anchorHref() != href) continue;
      QTextCursor cursor(view.document());
      // One past the first character, so the cursor stands at its right edge. Going 2 pixels left
      // then lands on the character itself.
      cursor.setPosition(it.fragment().position() + 1);
      const QRect rect = view.cursorRect(cursor);
      return QPoint(rect.left() - 2, rect.center().y());
    }
  }
  // No such target gives the point (0, 0), and a click there would miss the link.
  return {};
}

// Holds three links that count, in this order: a citation, the paper and an old-style citation. It
// also has a script link and an unknown macro, which must both end up as text.
const QString kNote = QStringLiteral(
    "# Attention notes\n\n"
    "The scaled dot-product attention of arXiv:1706.03762 weighs values by $\\mathrm{softmax}(QK^T/\\sqrt{d_k})$:\n\n"
    "$$\n\\mathrm{Attention}(Q,K,V) = \\mathrm{softmax}\\left(\\frac{QK^T}{\\sqrt{d_k}}\\right)V\n$$\n\n"
    "- **Adam** ([paper](https://arxiv.org/abs/1412.6980)): $\\theta_t = \\theta_{t-1} - \\alpha \\hat{m}_t$\n"
    "- Residual stream, see arXiv: hep-th/9901001 and [bad](javascript:alert(1))\n"
    "- Unknown macro shows as source: $\\foo{x}$\n\n"
    "```\nloss = -sum(y * log(p))\n```\n");

class MathViewsTest : public ::testing::Test {
 protected:
  test::RecordingUrlLauncher launcher;
};

TEST_F(MathViewsTest, ACitationClickReachesTheLauncherWithTheAbstractPage) {
  MarkdownMathView view(launcher);
  view.setBaseFont(test::pinnedFont(11));
  view.resize(720, 520);
  view.setMarkdown(kNote);
  view.show();
  // The view has to be on screen before positions are taken from it, as the click depends on the
  // finished layout.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

  ASSERT_EQ(view.tapTargets().size(), 3);  // the javascript link is plain text
  EXPECT_EQ(view.tapTargets()[0], QUrl(QStringLiteral("https://arxiv.org/abs/1706.03762")));
  EXPECT_EQ(view.tapTargets()[2], QUrl(QStringLiteral("https://arxiv.org/abs/hep-th/9901001")));
  // cursorRect() measures in the viewport, so the click has to go to the viewport and not to the
  // view around it.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointOfTarget(view, 0));
  EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl(QStringLiteral("https://arxiv.org/abs/1706.03762"))});
  // A formula that cannot be typeset stays readable as its source, dollars included.
  EXPECT_TRUE(view.document()->toPlainText().contains(QStringLiteral("$\\foo{x}$")));
  EXPECT_FALSE(view.document()->toPlainText().contains(QStringLiteral("javascript")));

  view.grab().save(QStringLiteral(CORVANE_VIEW_SCREENSHOT_DIR "/markdown_math_view.png"));
}

TEST_F(MathViewsTest, ALinkHandlerTakesClicksAndEachBuildStartsOverItsTargets) {
  MarkdownMathView view(launcher);
  QList<QUrl> handled;
  view.setLinkHandler([&](const QUrl& url) { handled << url; });
  // The first text has two targets and the second has one. Had the first build's targets been
  // kept, number 0 would still lead to a.org.
  view.setMarkdown(QStringLiteral("[a](https://a.org) arXiv:2401.01234v2"));
  view.setMarkdown(QStringLiteral("arXiv:2401.01234v2"));
  ASSERT_EQ(view.tapTargets().size(), 1);
  view.activate(0);
  EXPECT_EQ(handled, QList<QUrl>{QUrl(QStringLiteral("https://arxiv.org/abs/2401.01234v2"))});
  // With a handler set, the launcher is left out altogether.
  EXPECT_TRUE(launcher.launched.isEmpty());
}

TEST_F(MathViewsTest, NotesShowDisplayMathBetweenTheirParagraphs) {
  RichNoteView view(launcher);
  view.setBaseFont(test::pinnedFont(11));
  view.resize(640, 300);
  view.setNoteHtml(QStringLiteral(
      "<p><b>Gaussian</b> integral, see <a href=\"https://en.wikipedia.org/wiki/Gaussian_integral\">the article</a>"
      " and arXiv:2401.01234:</p><p>$$\\int_{-\\infty}^{\\infty} e^{-x^2}\\,dx = \\sqrt{\\pi}$$</p>"
      "<p>and <mark>inline</mark> $e^{i\\pi} + 1 = 0$ with \\[ \\sum_{k=1}^{n} k = \\frac{n(n+1)}{2} \\]</p>"
      "<p><a href=\"file:///etc/passwd\">local file</a></p><p>$$ $$</p>"));
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  // The article and the citation. The file link keeps its text but cannot be tapped.
  EXPECT_EQ(view.tapTargets().size(), 2);
  int objects = 0;
  // A typeset formula sits in the text as one object replacement character, so counting these
  // counts the formulas. The comparison adds 1 for a match and 0 otherwise.
  for (const QChar c : view.document()->toRawText()) objects += c == QChar::ObjectReplacementCharacter;
  // The integral, the inline formula and the bracketed sum. The blank pair of dollars at the end
  // adds none.
  EXPECT_EQ(objects, 3);
  view.activate(1);
  EXPECT_EQ(launcher.launched, QList<QUrl>{QUrl(QStringLiteral("https://arxiv.org/abs/2401.01234"))});
  view.grab().save(QStringLiteral(CORVANE_VIEW_SCREENSHOT_DIR "/rich_note_view.png"));
}

} // namespace
} // namespace corvane
