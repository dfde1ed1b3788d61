/*
 * Rewrites LaTeX by ordered regex passes, each working on the result of the one before. One
 * function repairs math delimiters in running text; the other reduces a single formula to a
 * smaller set of environments.
 */
#include "view/latex_cleanup.h"

#include "view/regex_replace.h"

namespace corvane {

QString normaliseLatex(const QString& text) {
  static const QRegularExpression wrappedDisplay(
      QStringLiteral("\\$\\$\\s*\\\\text\\{\\s*\\$\\$(.+?)\\$\\$\\s*\\}\\s*\\$\\$"));
  static const QRegularExpression doubledBackslash(QStringLiteral("\\\\\\\\([()\\[\\]])"));
  static const QRegularExpression inlineMath(QStringLiteral("\\\\\\((.*?)\\\\\\)"),
                                             QRegularExpression::DotMatchesEverythingOption);
  QString out = replaceMatches(text, wrappedDisplay, [](const QRegularExpressionMatch& m) {
    return QStringLiteral("$$") + m.captured(1) + QStringLiteral("$$");
  });
  // Must precede the inline pass, which looks for single backslashes: "\\(x\\)" first becomes
  // "\(x\)".
  out = replaceMatches(out, doubledBackslash,
                       [](const QRegularExpressionMatch& m) { return QLatin1Char('\\') + m.captured(1); });
  return replaceMatches(out, inlineMath, [](const QRegularExpressionMatch& m) {
    const QString formula = m.captured(1);
    return formula.contains(QLatin1Char('\n')) ? QStringLiteral("\\[") + formula + QStringLiteral("\\]")
                                               : m.captured();
  });
}

QString prepareTexForRenderer(const QString& tex) {
  static const QRegularExpression arrayBegin(QStringLiteral("\\\\begin\\{array\\}\\{[^{}]*\\}"));
  // The lookahead keeps longer commands that merely begin with nonumber or notag; whitespace
  // before a removed switch goes with it.
  static const QRegularExpression numbering(
      QStringLiteral("\\s*(?:\\\\(?:tag\\*?|label)\\{[^{}]*\\}|\\\\(?:nonumber|notag)(?![a-zA-Z]))"));
  // Takes the star and a numeric argument along, so "\begin{alignat*}{2}" becomes
  // "\begin{aligned}".
  static const QRegularExpression environments(QStringLiteral(
      "\\\\(begin|end)\\{(?:alignat|align|eqnarray|equation|gathered|gather|multline|split)\\*?\\}(?:\\{\\d+\\})?"));
  QString out = replaceMatches(tex, arrayBegin, [](const auto&) { return QStringLiteral("\\begin{matrix}"); });
  out.replace(QLatin1String("\\end{array}"), QLatin1String("\\end{matrix}"));
  out.remove(numbering);
  out = replaceMatches(out, environments, [](const QRegularExpressionMatch& m) {
    return QLatin1Char('\\') + m.captured(1) + QStringLiteral("{aligned}");
  });
  if (out.contains(QLatin1String("\\\\")) && !out.contains(QLatin1String("\\begin{")))
    out = QStringLiteral("\\begin{aligned}") + out + QStringLiteral("\\end{aligned}");
  return out;
}

} // namespace corvane
