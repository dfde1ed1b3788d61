#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace corvane {

enum class ContentSpanKind { displayMath, inlineMath };

// A formula to typeset and the source shown in its place when it cannot be typeset.
struct MathSource {
  ContentSpanKind kind = ContentSpanKind::inlineMath;
  QString formula;
  QString source;  // with its delimiters
  friend bool operator==(const MathSource&, const MathSource&) = default;
};

struct SpanStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool marked = false;  // on the highlight background
  bool code = false;    // in the monospace family
  friend bool operator==(const SpanStyle&, const SpanStyle&) = default;
};

// One piece of styled text, or an inline formula. A span with a target is clickable: links to
// allowed addresses and citations to their abstract page.
struct StyledSpan {
  QString text;
  SpanStyle style;
  QUrl target;
  bool isMath = false;
  MathSource math;
  friend bool operator==(const StyledSpan&, const StyledSpan&) = default;
};

using StyledSpans = QList<StyledSpan>;

} // namespace corvane
