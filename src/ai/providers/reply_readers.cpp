/*
 * Turns one parsed JSON frame of a streamed reply into a ReplyDelta, and picks the error text and
 * the stop reason out of Anthropic events. The functions keep no state between frames, so joining
 * fragments by their index is left to the caller. They reach into the JSON through small helpers
 * that treat a missing or null member as absent but throw nlohmann's type_error for one of the
 * wrong type. A delta that was built passes through unlessEmpty last, so a frame with nothing to
 * show, such as a chunk that only names the role, gives nullopt.
 */
#include "ai/providers/reply_readers.h"

namespace corvane {

namespace {

using nlohmann::json;

// The member, or null when it is absent or null.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

QString textOf(const json& object, const char* key) {
  const json* value = member(object, key);
  // get_ref does not convert: a number or object here throws, while an absent member reads as an
  // empty string.
  return value ? QString::fromStdString(value->get_ref<const json::string_t&>()) : QString();
}

// Keeps absent apart from empty, which textOf does not: a missing "id" gives nullopt, while "id":
// "" gives an engaged empty string.
std::optional<QString> optionalTextOf(const json& object, const char* key) {
  const json* value = member(object, key);
  if (!value) return std::nullopt;
  return QString::fromStdString(value->get_ref<const json::string_t&>());
}

// The pointer leads into the caller's JSON and is valid only while that document lives unchanged.
const json::array_t* listOf(const json& object, const char* key) {
  const json* value = member(object, key);
  return value ? &value->get_ref<const json::array_t&>() : nullptr;
}

// Without an "index" the result is -1, the same value a fresh ToolCallFragment has. Reading as
// double accepts both 2 and 2.0 as index 2.
int indexOf(const json& object) {
  const json* value = member(object, "index");
  if (!value) return -1;
  if (!value->is_number()) value->get_ref<const json::number_float_t&>();  // throws the type error
  return static_cast<int>(value->get<double>());
}

// Some local servers write word starts as U+2581, as their tokenizer does.
QString withBlanks(QString text) { return text.replace(QChar(0x2581), u' '); }

std::optional<ReplyDelta> unlessEmpty(ReplyDelta delta) {
  if (delta.text.isEmpty() && delta.reasoning.isEmpty() && delta.toolCalls.isEmpty()) return std::nullopt;
  return delta;
}

} // namespace

std::optional<ReplyDelta> readOpenAiDelta(const json& chunk) {
  const json::array_t* choices = listOf(chunk, "choices");
  if (!choices || choices->empty()) return std::nullopt;
  const json& first = choices->front();
  // Called only for its type check: a choice that is not an object throws here, where member()
  // would quietly report its "delta" as absent.
  first.get_ref<const json::object_t&>();
  const json* delta = member(first, "delta");
  if (!delta) return std::nullopt;
  delta->get_ref<const json::object_t&>();
  ReplyDelta result;
  result.text = withBlanks(textOf(*delta, "content"));
  QString reasoning = textOf(*delta, "reasoning_content");
  // Servers differ in the name of this member; the second one is read only when the first is
  // absent or empty, so the same reasoning is not taken twice.
  if (reasoning.isEmpty()) reasoning = textOf(*delta, "reasoning");
  result.reasoning = withBlanks(reasoning);
  if (const json::array_t* calls = listOf(*delta, "tool_calls")) {
    for (const json& call : *calls) {
      call.get_ref<const json::object_t&>();
      ToolCallFragment fragment;
      const json* function = member(call, "function");
      if (function) function->get_ref<const json::object_t&>();
      fragment.arguments = function ? textOf(*function, "arguments") : QString();
      fragment.id = optionalTextOf(call, "id");
      fragment.index = indexOf(call);
      // Later fragments of a call usually bring arguments alone, so name and id stay nullopt there
      // instead of becoming empty strings.
      fragment.name = function ? optionalTextOf(*function, "name") : std::nullopt;
      result.toolCalls << fragment;
    }
  }
  return unlessEmpty(std::move(result));
}

std::optional<ReplyDelta> readAnthropicDelta(const json& event) {
  const QString type = textOf(event, "type");
  // Read before the type is known; events without a block index get -1, which does no harm because
  // they produce no fragment.
  const int index = indexOf(event);
  ReplyDelta result;
  if (type == QLatin1String("content_block_start")) {
    const json* block = member(event, "content_block");
    if (!block) return std::nullopt;
    const QString blockType = textOf(*block, "type");
    if (blockType == QLatin1String("thinking")) {
      // The fragment has no arguments yet but still counts as content for unlessEmpty, so the
      // block's start reaches the caller before its first piece of thinking.
      result.toolCalls << ToolCallFragment{{}, std::nullopt, index, QStringLiteral("#thinking")};
    } else if (blockType == QLatin1String("redacted_thinking")) {
      // A redacted block brings its whole data in the start event, so it is put into the arguments
      // at once.
      result.toolCalls << ToolCallFragment{textOf(*block, "data"), std::nullopt, index, QStringLiteral("#redacted_thinking")};
    } else if (blockType == QLatin1String("tool_use")) {
      result.toolCalls << ToolCallFragment{{}, optionalTextOf(*block, "id"), index, optionalTextOf(*block, "name")};
    }
  } else if (type == QLatin1String("content_block_delta")) {
    const json* delta = member(event, "delta");
    if (!delta) return std::nullopt;
    const QString deltaType = textOf(*delta, "type");
    if (deltaType == QLatin1String("signature_delta")) {
      const QString signature = textOf(*delta, "signature");
      // The signature travels in `id` with empty arguments, which keeps it from being appended to
      // the thinking text.
      if (!signature.isEmpty()) result.toolCalls << ToolCallFragment{{}, signature, index, std::nullopt};
    } else if (deltaType == QLatin1String("thinking_delta")) {
      const QString thinking = textOf(*delta, "thinking");
      if (!thinking.isEmpty()) {
        // The same text goes out twice: as reasoning to show, and as a fragment from which the
        // block can be rebuilt. Because of the fragment, isTextDelta is false for this delta.
        result.reasoning = thinking;
        result.toolCalls << ToolCallFragment{thinking, std::nullopt, index, std::nullopt};
      }
    } else if (deltaType == QLatin1String("input_json_delta")) {
      const QString partial = textOf(*delta, "partial_json");
      if (!partial.isEmpty()) result.toolCalls << ToolCallFragment{partial, std::nullopt, index, std::nullopt};
    } else if (deltaType == QLatin1String("text_delta")) {
      result.text = textOf(*delta, "text");
    }
  }
  return unlessEmpty(std::move(result));
}

std::optional<ReplyDelta> readOllamaDelta(const json& line) {
  const json* message = member(line, "message");
  if (!message) return std::nullopt;
  message->get_ref<const json::object_t&>();
  ReplyDelta result;
  result.text = withBlanks(textOf(*message, "content"));
  result.reasoning = withBlanks(textOf(*message, "thinking"));
  if (const json::array_t* calls = listOf(*message, "tool_calls")) {
    for (const json& call : *calls) {
      call.get_ref<const json::object_t&>();
      ToolCallFragment fragment;
      const json* function = member(call, "function");
      const json* arguments = function ? member(*function, "arguments") : nullptr;
      // Ollama sends arguments as a JSON object, which is dumped to compact text so that fragments
      // look alike across dialects; a string is taken as it is. Invalid UTF-8 is replaced during
      // the dump instead of throwing.
      if (!arguments) fragment.arguments = QStringLiteral("{}");
      else if (arguments->is_string()) fragment.arguments = QString::fromStdString(arguments->get<std::string>());
      else fragment.arguments = QString::fromStdString(arguments->dump(-1, ' ', false, json::error_handler_t::replace));
      fragment.id = optionalTextOf(call, "id");
      fragment.name = function ? optionalTextOf(*function, "name") : std::nullopt;
      result.toolCalls << fragment;
    }
  }
  return unlessEmpty(std::move(result));
}

std::optional<QString> readAnthropicStreamError(const json& event) {
  if (textOf(event, "type") != QLatin1String("error")) return std::nullopt;
  const json* error = member(event, "error");
  if (!error) return std::nullopt;
  // The error may be a bare string instead of an object; an empty one counts as no error text.
  if (error->is_string()) {
    const QString text = QString::fromStdString(error->get<std::string>());
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
  }
  if (!error->is_object()) return std::nullopt;
  const QString message = textOf(*error, "message");
  const std::optional<QString> type = optionalTextOf(*error, "type");
  // With type "overloaded_error" and message "Overloaded" the result is "overloaded_error:
  // Overloaded"; with only one of the two, that one stands alone.
  if (!message.isEmpty()) return type ? *type + QStringLiteral(": ") + message : message;
  return type;
}

QString anthropicStopReason(const json& event) {
  if (textOf(event, "type") != QLatin1String("message_delta")) return {};
  const json* delta = member(event, "delta");
  // A null "stop_reason" also gives an empty string, since member() treats null as absent.
  return delta ? textOf(*delta, "stop_reason") : QString();
}

} // namespace corvane
