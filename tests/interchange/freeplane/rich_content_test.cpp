/*
 * Checks through two tables how toRichContentHtml turns a note into a whole html document, and for
 * which notes needsAppDataCopy asks for the original to be kept as well because the written form
 * would not read back the same.
 */
#include "interchange/freeplane/rich_content.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(RichContentTest, ChoosesTheHtmlThatParses) {
  // A fragment that parses is trimmed and put into html and body, and a whole html document stays
  // whole. Text that does not parse loses its tags and becomes one escaped paragraph: the unclosed
  // <i> in "<p>unclosed <i>x</p>" leaves "unclosed x". An open <br> is closed first, so it does
  // not cause that fallback.
  const std::pair<const char*, const char*> cases[] = {
      {"  <p>One</p><p>Two</p> ", "<html><body><p>One</p><p>Two</p></body></html>"},
      {"plain & simple", "<html><body><p>plain &amp; simple</p></body></html>"},
      {"plain text", "<html><body>plain text</body></html>"},
      {"a<br>b<BR  >c", "<html><body>a<br/>b<br/>c</body></html>"},
      {"<html><head><title>T</title></head><body/></html>", "<html><head><title>T</title></head><body/></html>"},
      {"<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>x</body></html>",
       "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>x</body></html>"},
      {"<p>unclosed <i>x</p>", "<html><body><p>unclosed x</p></body></html>"},
      {"a &nbsp; b", "<html><body><p>a &amp;nbsp; b</p></body></html>"},
      // A document type would expand entities; it is refused and the text kept as text.
      {"<!DOCTYPE html [<!ENTITY e \"boom\">]><html><body>&e;</body></html>",
       "<html><body><p>&lt;!DOCTYPE html [&lt;!ENTITY e \"boom\"&gt;]&gt;&amp;e;</p></body></html>"},
  };
  for (const auto& [note, html] : cases) EXPECT_EQ(toRichContentHtml(note), QString::fromUtf8(html)) << note;
}

TEST(RichContentTest, OnlyNotesThatReadBackDifferentlyNeedACopy) {
  // An absent note needs no copy but an empty one does, or the two could not be told apart.
  // Padding and <br> also need one, since the first table shows them changed on writing.
  const std::pair<std::optional<QString>, bool> cases[] = {
      {std::nullopt, false},
      {QString(), true},
      {QStringLiteral("   "), true},
      {QStringLiteral("<p>One <b>two</b></p>"), false},
      {QStringLiteral("plain"), false},
      {QStringLiteral(" <p>padded</p>"), true},
      {QStringLiteral("one<br>two"), true},
      {QStringLiteral("<html><head/><body>x</body></html>"), false},
      {QStringLiteral("<html><head></head><body>x</body></html>"), true},
      {QStringLiteral("<p>a</p><!-- note -->"), true},
      {QStringLiteral("<p>bell\x07</p>"), true},
  };
  for (const auto& [note, copy] : cases) EXPECT_EQ(needsAppDataCopy(note), copy) << note.value_or("(none)").toStdString();
}

} // namespace
} // namespace corvane
