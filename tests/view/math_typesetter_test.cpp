/*
 * Tests the TeX parser and the box layout that turns a formula into positioned pieces. Golden
 * files pin the full layout of a set of formulas, while smaller tests check properties that should
 * survive a change of layout, such as display limits making a sum taller and narrower. All
 * measurements use the pinned font, since the stored numbers would differ with another one. Two
 * environment variables switch on rewriting the golden files and saving pictures.
 */
#include "pinned_fonts.h"
#include "view/tex/math_typesetter.h"
#include "view/tex/tex_parser.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// Golden files: data/formulas/<case>/input.tex beside expected.txt (the laid-out boxes).
// Regenerate after an intended change of the layout:
//   CORVANE_REGENERATE_GOLDEN=1 build/dev/tests/view/view_math_test --gtest_filter=MathGolden.*
// CORVANE_RENDER_DIR=<folder> also writes each formula as a PNG there, to look at.
QString readFile(const QString& path) {
  // A file that cannot be opened reads as empty text, so a missing golden file shows up as a
  // difference in the comparison.
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  // A failed ASSERT leaves this helper but not the test that called it.
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  file.write(bytes);
}

void renderPng(const MathBox& box, const QString& path) {
  // Adds 10 pixels of margin on each side. The cast cuts off the fraction, which the margin
  // absorbs: a width of 50.7 gives an image 70 wide.
  QImage image(QSize(int(box.width) + 20, int(box.height()) + 20), QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::black);
  // The box is painted from its baseline, so the origin lies one ascent below the top margin.
  box.paint(painter, QPointF(10, 10 + box.ascent));
  // Painting has to end before the image is saved.
  painter.end();
  image.save(path);
}

TEST(MathGolden, FormulasOfResearchNotes) {
  const QDir data(QStringLiteral(CORVANE_VIEW_TEST_DATA "/formulas"));
  const QStringList cases = data.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Without this a wrong data folder would give an empty list, and the loop would pass having
  // checked nothing.
  ASSERT_GE(cases.size(), 12);
  const bool regenerate = qEnvironmentVariableIsSet("CORVANE_REGENERATE_GOLDEN");
  const QString renderDir = qEnvironmentVariable("CORVANE_RENDER_DIR");
  const BoxMathTypesetter typesetter;
  for (const QString& name : cases) {
    const QString tex = readFile(data.filePath(name + QStringLiteral("/input.tex"))).trimmed();
    const std::optional<MathBox> box = typesetter.typeset(tex, MathStyle::display, test::pinnedFont());
    ASSERT_TRUE(box.has_value()) << name.toStdString();
    const QString expectedPath = data.filePath(name + QStringLiteral("/expected.txt"));
    // Written before the comparison below reads the file, so a regenerating run compares the
    // layout with itself. The changed files then need a look.
    if (regenerate) writeFile(expectedPath, box->describe().toUtf8());
    if (!renderDir.isEmpty()) renderPng(*box, QDir(renderDir).filePath(name + QStringLiteral(".png")));
    EXPECT_EQ(box->describe(), readFile(expectedPath)) << name.toStdString();
  }
}

TEST(MathParse, WhatCannotBeTypesetGivesNothing) {
  // Covers unknown commands and environments, unclosed or stray braces, a doubled superscript, a
  // missing argument, mismatched environment names, and an alignment mark outside any environment.
  const char* broken[] = {
      "\\unknowncommand{x}", "\\frac{a}{b", "a}", "x^1^2", "\\left( x", "\\begin{tabular}x\\end{tabular}",
      "\\begin{matrix} a \\end{pmatrix}", "a & b", "\\sqrt", "x_", "#1",
  };
  for (const char* tex : broken) EXPECT_FALSE(parseTex(QString::fromUtf8(tex)).has_value()) << tex;
}

TEST(MathParse, MacrosExpandWithinTheirLimit) {
  EXPECT_TRUE(parseTex(QStringLiteral("\\dddot{x} + \\ddddot{y}")).has_value());
  // Builds 1001 uses of the macro inside one another with balanced braces, so the refusal is not
  // due to a missing brace.
  const QString nested = QStringLiteral("\\dddot{").repeated(1001) + QStringLiteral("x") + QStringLiteral("}").repeated(1001);
  EXPECT_FALSE(parseTex(nested).has_value());
}

TEST(MathLayout, DisplayStyleGrowsOperatorsAndPutsLimitsAboveAndBelow) {
  const BoxMathTypesetter typesetter;
  const QString sum = QStringLiteral("\\sum_{i=1}^{n} x_i");
  const MathBox display = *typesetter.typeset(sum, MathStyle::display, test::pinnedFont());
  const MathBox inlineBox = *typesetter.typeset(sum, MathStyle::text, test::pinnedFont());
  // The larger operator and the limits stacked above and below it must add at least 30 percent to
  // the height.
  EXPECT_GT(display.height(), inlineBox.height() * 1.3);
  // Inline limits stand beside the operator and take up width. In display style they share its
  // column.
  EXPECT_LT(display.width, inlineBox.width);
}

TEST(MathLayout, FollowsTheSurroundingFontSize) {
  const BoxMathTypesetter typesetter;
  const QString tex = QStringLiteral("\\frac{a}{b}");
  const MathBox small = *typesetter.typeset(tex, MathStyle::text, test::pinnedFont(10));
  const MathBox large = *typesetter.typeset(tex, MathStyle::text, test::pinnedFont(20));
  // Doubling the font size should double the height. The tolerance accepts ratios from 1.75 to
  // 2.25, as font metrics need not scale exactly.
  EXPECT_NEAR(large.height() / small.height(), 2.0, 0.25);
}

TEST(MathLayout, PreparedEnvironmentsTypeset) {
  const BoxMathTypesetter typesetter;
  // These go to typeset() as a note would contain them, without any clean-up by the caller.
  for (const char* tex : {"\\begin{align} a &= b \\\\ c &= d \\end{align}", "a \\\\ b",
                          "\\begin{array}{cc} 1 & 2 \\\\ 3 & 4 \\end{array}", "x \\tag{1}"}) {
    EXPECT_TRUE(typesetter.typeset(QString::fromUtf8(tex), MathStyle::display, test::pinnedFont()).has_value()) << tex;
  }
  // Blank source gives no box, so a caller has to check the result before painting.
  EXPECT_FALSE(typesetter.typeset(QStringLiteral("  "), MathStyle::display, test::pinnedFont()).has_value());
}

} // namespace
} // namespace corvane
