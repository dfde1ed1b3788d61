#pragma once

#include "ai/providers/agent_messages.h"
#include "ai/providers/reply_delta.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace corvane {

// Arguments of one call past this many characters are not gathered further: a model that streams
// without end cannot grow memory without end.
inline constexpr qsizetype kMaxToolArgumentsChars = 4 * 1024 * 1024;

// Gathers the streamed tool-call fragments of one model turn into calls and reasoning blocks.
// Indexed fragments join the entry of their index; unindexed ones (whole Ollama calls) open an
// entry when named and continue the last call otherwise.
class ToolCallAccumulator {
 public:
  void add(const ToolCallFragment& fragment);
  QList<ToolCall> calls() const;
  QList<ThinkingBlock> thinkingBlocks() const;

 private:
  struct Entry {
    std::optional<QString> id;
    std::optional<QString> name;
    QString text;
    bool tooLong = false;
  };
  int open(const ToolCallFragment& fragment);

  QList<Entry> entries_;
  QList<int> callEntries_;
  QList<int> thinkingEntries_;
  QHash<int, int> entryByIndex_;
};

} // namespace corvane
