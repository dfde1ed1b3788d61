#pragma once

#include <QString>

namespace corvane {

// Keeps a <tool_call> block, and any piece of its opening tag, out of the text shown while a
// text-protocol reply streams: everything from the tag on is hidden.
class VisibleTextFilter {
 public:
  // The visible part of the chunk; a possible start of the tag is held back.
  QString push(const QString& chunk);
  // What was held back (nothing once the tag was seen), and forgets it.
  QString flush();

 private:
  QString heldBack_;
  bool inside_ = false;
};

} // namespace corvane
