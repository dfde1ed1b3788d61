/*
 * Hides tool calls from a streamed reply by holding back an ending that may begin the tag until
 * the next chunk settles it.
 */
#include "ai/providers/tools/visible_text_filter.h"

namespace corvane {

namespace {

const QString kOpenTag = QStringLiteral("<tool_call>");

} // namespace

QString VisibleTextFilter::push(const QString& chunk) {
  if (inside_) return {};
  QString text = heldBack_ + chunk;
  heldBack_.clear();
  if (const qsizetype tag = text.indexOf(kOpenTag); tag >= 0) {
    inside_ = true;
    text.truncate(tag);
    return text;
  }
  // Longest match first: "x <to" shows "x " and holds "<to", and a following "p" then releases
  // "<top".
  for (qsizetype length = qMin<qsizetype>(kOpenTag.size() - 1, text.size()); length > 0; --length) {
    if (QStringView(text).last(length) == QStringView(kOpenTag).first(length)) {
      heldBack_ = text.last(length);
      text.chop(length);
      break;
    }
  }
  return text;
}

QString VisibleTextFilter::flush() {
  QString held = inside_ ? QString() : heldBack_;
  heldBack_.clear();
  return held;
}

} // namespace corvane
