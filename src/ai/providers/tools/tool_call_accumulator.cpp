/*
 * Rebuilds one model turn from its streamed fragments: add() routes each fragment to an entry, and
 * calls() and thinkingBlocks() turn the entries into results in the order they were opened. Both
 * kinds of entry share one list, and two lists of positions into it tell them apart. Reading
 * changes nothing, so it can be repeated while fragments still arrive.
 */
#include "ai/providers/tools/tool_call_accumulator.h"

#include "ai/providers/json/argument_readers.h"

namespace corvane {

namespace {

bool isThinking(const std::optional<QString>& name) {
  return name == QStringLiteral("#thinking") || name == QStringLiteral("#redacted_thinking");
}

} // namespace

int ToolCallAccumulator::open(const ToolCallFragment& fragment) {
  const int entry = int(entries_.size());
  entries_.append(Entry{});
  (isThinking(fragment.name) ? thinkingEntries_ : callEntries_).append(entry);
  return entry;
}

void ToolCallAccumulator::add(const ToolCallFragment& fragment) {
  int entry = -1;
  if (fragment.index < 0) {
    if (fragment.name) entry = open(fragment);
    else if (!callEntries_.isEmpty()) entry = callEntries_.last();
  } else if (const auto found = entryByIndex_.constFind(fragment.index); found != entryByIndex_.constEnd()) {
    entry = *found;
  } else if (fragment.name) {
    entry = open(fragment);
    entryByIndex_.insert(fragment.index, entry);
  }
  // A nameless fragment is dropped when its index is unknown, or when it has no index and no call
  // is open yet.
  if (entry < 0) return;
  Entry& target = entries_[entry];
  // The first id and the first name win, and they are still picked up after the text has grown too
  // long.
  if (!target.id) target.id = fragment.id;
  if (!target.name) target.name = fragment.name;
  if (target.tooLong) return;
  if (target.text.size() + fragment.arguments.size() > kMaxToolArgumentsChars) {
    target.tooLong = true;
    target.text.clear();
    target.text.squeeze();
    return;
  }
  target.text += fragment.arguments;
}

QList<ToolCall> ToolCallAccumulator::calls() const {
  QList<ToolCall> calls;
  for (qsizetype position = 0; position < callEntries_.size(); ++position) {
    const Entry& entry = entries_[callEntries_[position]];
    ToolCall call;
    // The position counts calls only: a thinking entry followed by two calls without ids gives
    // "call_0" and "call_1".
    call.callId = entry.id.value_or(QStringLiteral("call_%1").arg(position));
    call.toolName = entry.name.value_or(QString());
    call.argumentsTooLong = entry.tooLong;
    if (!entry.tooLong) {
      call.rawArguments = entry.text;
      // Text that does not parse as an object leaves arguments at its default, while rawArguments
      // still holds what the model sent.
      if (auto object = parseArgumentsObject(entry.text.toStdString())) call.arguments = nlohmann::ordered_json(*object);
    }
    calls.append(std::move(call));
  }
  return calls;
}

QList<ThinkingBlock> ToolCallAccumulator::thinkingBlocks() const {
  QList<ThinkingBlock> blocks;
  for (const int index : thinkingEntries_) {
    const Entry& entry = entries_[index];
    ThinkingBlock block;
    if (entry.name == QStringLiteral("#redacted_thinking")) {
      block.redacted = true;
      block.redactedData = entry.text;
    } else {
      block.thinking = entry.text;
      // A thinking block's signature arrives in the fragment's id.
      block.signature = entry.id.value_or(QString());
    }
    blocks.append(std::move(block));
  }
  return blocks;
}

} // namespace corvane
