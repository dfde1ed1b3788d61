/*
 * Lets a model without native tool calls use tools through tagged blocks in plain text.
 * textProtocolPrompt teaches the format, renderToolCallsAsText writes earlier calls in it, and
 * parseTextToolCalls cuts a reply into remaining text and calls. Each block goes to readBlock,
 * which tries to read a JSON object and, failing that, scans for a quoted name and arguments. The
 * tags and key names in the prompt, the writer and the reader must stay in step.
 */
#include "ai/providers/tools/text_tool_protocol.h"

#include "ai/providers/json/argument_readers.h"

#include <QStringList>

namespace corvane {

namespace {

const QString kOpenTag = QStringLiteral("<tool_call>");
const QString kCloseTag = QStringLiteral("</tool_call>");

bool isRegexSpace(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}

qsizetype skipSpaces(const QString& text, qsizetype at) {
  while (at < text.size() && isRegexSpace(text[at])) ++at;
  return at;
}

// Where `"key"`, spaces, a colon, spaces and an opening quote end, or -1.
qsizetype afterKeyAndOpeningQuote(const QString& text, qsizetype quote, QStringView key) {
  // In `"name" : "x"` with the quote at 0, the key's closing quote is at 5, the colon at 7 and the
  // opening quote at 9, so the result is 10, where x starts.
  if (!QStringView(text).sliced(quote + 1).startsWith(key)) return -1;
  qsizetype at = quote + 1 + key.size();
  if (at >= text.size() || text[at] != u'"') return -1;
  at = skipSpaces(text, at + 1);
  if (at >= text.size() || text[at] != u':') return -1;
  at = skipSpaces(text, at + 1);
  return at < text.size() && text[at] == u'"' ? at + 1 : -1;
}

// The first quoted "name" value of a text no repair could read.
std::optional<QString> findQuotedName(const QString& text) {
  for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', quote + 1)) {
    const qsizetype value = afterKeyAndOpeningQuote(text, quote, u"name");
    if (value < 0) continue;
    const qsizetype end = text.indexOf(u'"', value);
    // Refuses an empty name as well as a value whose closing quote is missing, since end is then
    // -1; the scan goes on to the next quote.
    if (end > value) return text.sliced(value, end - value);
  }
  return std::nullopt;
}

// The text after the first arguments key and its colon and quote, or empty.
QString textAfterArgumentsKey(const QString& text) {
  // The earliest match in the text wins, whichever of the three keys it is. The result runs to the
  // end of the text, closing quote and braces included. A value that opens with a brace instead of
  // a quote does not match.
  for (qsizetype quote = text.indexOf(u'"'); quote >= 0; quote = text.indexOf(u'"', quote + 1)) {
    for (const QStringView key : {u"arguments", u"parameters", u"args"}) {
      if (const qsizetype rest = afterKeyAndOpeningQuote(text, quote, key); rest >= 0) return text.sliced(rest);
    }
  }
  return {};
}

QString withoutFenceMarks(const QString& body) {
  QString out;
  out.reserve(body.size());
  for (qsizetype i = 0; i < body.size();) {
    if (QStringView(body).sliced(i).startsWith(u"```")) {
      // Skips the language word with the fence, so "```json" disappears whole. Only ASCII letters
      // count, and the first other character ends the word.
      i += 3;
      while (i < body.size() && body[i].unicode() < 128 && body[i].isLetter()) ++i;
      continue;
    }
    out += body[i++];
  }
  return out.trimmed();
}

nlohmann::ordered_json argumentsObject(std::optional<nlohmann::json> object) {
  return object ? nlohmann::ordered_json(*object) : nlohmann::ordered_json::object();
}

std::optional<ToolCall> readBlock(const QString& body, int callsSoFar) {
  const QString text = withoutFenceMarks(body);
  const qsizetype first = text.indexOf(u'{');
  if (first < 0) return std::nullopt;
  const qsizetype last = text.lastIndexOf(u'}');
  // Prose around the object is cut off. Without a closing brace the text is kept to its end, so a
  // block that was broken off can still be read for its name.
  const QString object = last > first ? text.sliced(first, last - first + 1) : text.sliced(first);

  ToolCall call;
  // Numbered by the calls accepted so far, so a dropped block leaves no gap: the first call is
  // call_0, the next call_1. The ids start again with each reply.
  call.callId = QStringLiteral("call_%1").arg(callsSoFar);
  const std::optional<nlohmann::json> read = parseArgumentsObject(object.toStdString());
  if (!read) {
    const std::optional<QString> name = findQuotedName(object);
    if (!name) return std::nullopt;
    call.toolName = *name;
    // The arguments stay raw text here; call.arguments is not filled from it.
    call.rawArguments = textAfterArgumentsKey(object);
    return call;
  }
  const auto name = read->find("name");
  // A call without a usable name cannot be matched to a tool, so the block is dropped.
  if (name == read->end() || !name->is_string() || name->get_ref<const std::string&>().empty()) return std::nullopt;
  call.toolName = QString::fromStdString(name->get<std::string>());
  for (const char* key : {"arguments", "parameters", "args"}) {
    const auto arguments = read->find(key);
    // The first of the three keys that is present decides, even when its value is neither an
    // object nor text; the others are then not looked at.
    if (arguments == read->end()) continue;
    if (arguments->is_object()) {
      call.arguments = nlohmann::ordered_json(*arguments);
    } else if (arguments->is_string()) {
      const std::string& raw = arguments->get_ref<const std::string&>();
      call.rawArguments = QString::fromStdString(raw);
      // Arguments sent as a JSON text are parsed a second time. If that fails the call gets an
      // empty object, and rawArguments still shows what the model wrote.
      call.arguments = argumentsObject(parseArgumentsObject(raw));
    }
    break;
  }
  return call;
}

std::optional<QString> schemaText(const nlohmann::json& parameter, const char* key) {
  if (!parameter.is_object()) return std::nullopt;
  const auto found = parameter.find(key);
  if (found == parameter.end() || !found->is_string()) return std::nullopt;
  return QString::fromStdString(found->get<std::string>());
}

} // namespace

QString textProtocolPrompt(const QList<ModelTool>& tools) {
  QString prompt = QStringLiteral(
      "You can call tools. To call one, write this block, with the tool's name and\n"
      "a flat JSON object of arguments:\n"
      "<tool_call>{\"name\": \"TOOL_NAME\", \"arguments\": {\"param\": \"value\"}}</tool_call>\n"
      "Write at most one short sentence before the block. Write several blocks to\n"
      "make several calls. The result comes back in the next user message as\n"
      "\"Result of TOOL_NAME:\". When you have what you need, answer in plain text\n"
      "with no <tool_call> block.\n"
      "\n"
      "Tools:\n");
  for (const ModelTool& tool : tools) {
    const nlohmann::json& schema = tool.inputSchema;
    const auto required = schema.find("required");
    const auto isRequired = [&](const std::string& name) {
      // A schema without a "required" list makes every parameter optional.
      return required != schema.end() && required->is_array() &&
             std::find(required->begin(), required->end(), nlohmann::json(name)) != required->end();
    };
    QStringList parameters;
    if (const auto properties = schema.find("properties"); properties != schema.end() && properties->is_object()) {
      for (const auto& [name, parameter] : properties->items()) {
        // A tool line comes out like "- search(limit: integer; query: string, required - Words to
        // find): Finds articles." A parameter without a type is shown as string, and parameters
        // appear sorted by name because the schema's JSON type sorts its keys.
        QString line = QString::fromStdString(name) + QStringLiteral(": ") +
                       schemaText(parameter, "type").value_or(QStringLiteral("string"));
        if (isRequired(name)) line += QStringLiteral(", required");
        if (const auto description = schemaText(parameter, "description")) line += QStringLiteral(" - ") + *description;
        parameters << line;
      }
    }
    prompt += QStringLiteral("- ") + tool.name + u'(' + parameters.join(QStringLiteral("; ")) + QStringLiteral("): ") +
              tool.description + u'\n';
  }
  // Trailing white space of the whole block goes, whatever the last description ends with.
  qsizetype end = prompt.size();
  while (end > 0 && prompt[end - 1].isSpace()) --end;
  prompt.truncate(end);
  return prompt;
}

QString renderToolCallsAsText(const QString& text, const QList<ToolCall>& calls) {
  QStringList parts;
  if (!text.isEmpty()) parts << text;
  for (const ToolCall& call : calls) {
    // Ordered JSON keeps "name" ahead of "arguments", as the prompt shows it, and keeps the
    // arguments in their stored order.
    const nlohmann::ordered_json block{{"name", call.toolName.toStdString()}, {"arguments", call.arguments}};
    parts << kOpenTag + QString::fromStdString(block.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) +
                 kCloseTag;
  }
  return parts.join(u'\n');
}

TextToolCalls parseTextToolCalls(const QString& reply) {
  qsizetype open = reply.indexOf(kOpenTag);
  // A reply without a block is returned exactly as it came, untrimmed.
  if (open < 0) return {{}, reply};
  TextToolCalls result;
  QString rest;
  // Everything before this index has been copied to rest or belongs to a block. For
  // "A<tool_call>X</tool_call>B" the tag opens at 1, the body is at 12, copied becomes 25, and
  // rest ends as "AB".
  qsizetype copied = 0;
  while (open >= 0) {
    rest += QStringView(reply).sliced(copied, open - copied);
    const qsizetype bodyStart = open + kOpenTag.size();
    const qsizetype close = reply.indexOf(kCloseTag, bodyStart);
    // A block that is never closed takes the remainder of the reply as its body.
    const qsizetype bodyEnd = close < 0 ? reply.size() : close;
    // An unreadable block adds no call, and its text is left out of the result all the same.
    if (auto call = readBlock(reply.sliced(bodyStart, bodyEnd - bodyStart), int(result.calls.size())))
      result.calls.append(std::move(*call));
    copied = close < 0 ? reply.size() : close + kCloseTag.size();
    open = reply.indexOf(kOpenTag, copied);
  }
  // Adds what follows the last block; after an unclosed one this is empty.
  rest += QStringView(reply).sliced(copied);
  result.text = rest.trimmed();
  return result;
}

} // namespace corvane
