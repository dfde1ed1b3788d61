#include "ai/providers/reply_decoder.h"
#include "ai/providers/stream_line_splitter.h"
#include "app/log/app_error.h"

#include <gtest/gtest.h>

#include <functional>

namespace corvane {

const char kBuildLogLevel[] = "debug";

void PrintTo(const ReplyDelta& delta, std::ostream* os) {
  *os << "{text: \"" << delta.text.toStdString() << "\", reasoning: \"" << delta.reasoning.toStdString() << "\", calls:";
  for (const auto& f : delta.toolCalls)
    *os << " [" << f.arguments.toStdString() << " | " << f.id.value_or("-").toStdString() << " | " << f.index << " | "
        << f.name.value_or("-").toStdString() << "]";
  *os << "}";
}

namespace {

ReplyDelta text(const QString& piece) { return {piece, {}, {}}; }
ReplyDelta reasoning(const QString& piece) { return {{}, piece, {}}; }
ReplyDelta fragments(QList<ToolCallFragment> pieces, const QString& reasoningText = {}) { return {{}, reasoningText, pieces}; }
ToolCallFragment fragment(const QString& arguments, int index, std::optional<QString> id = std::nullopt,
                          std::optional<QString> name = std::nullopt) {
  return {arguments, std::move(id), index, std::move(name)};
}

struct Outcome {
  QList<ReplyDelta> deltas;
  QString failure;  // empty when the reply completed
  QList<std::pair<qint64, qint64>> usage;
  int capNotices = 0;
};

struct DecodingCase {
  const char* name;
  ReplyFormat format;
  bool toolsOffered;
  QByteArray body;
  QList<ReplyDelta> deltas;
  QString failure;
  QList<std::pair<qint64, qint64>> usage = {};
  int capNotices = 0;
};

// Feeds the pieces through the line splitter into one decoder, the way a streamed attempt does.
Outcome decode(const DecodingCase& c, const QList<QByteArrayView>& pieces) {
  Outcome out;
  {
    ReplyDecoderSetup setup;
    setup.format = c.format;
    setup.toolsOffered = c.toolsOffered;
    setup.usageReport = [&out](qint64 in, qint64 produced) { out.usage << std::pair{in, produced}; };
    setup.outputCapNotice = [&out] { ++out.capNotices; };
    ReplyDecoder decoder(setup);
    StreamLineSplitter splitter;
    const auto feed = [&](const QStringList& lines) {
      for (const QString& line : lines) {
        if (decoder.ended()) return;
        if (auto delta = decoder.line(line)) out.deltas << *delta;
      }
    };
    try {
      for (const auto piece : pieces) feed(splitter.push(piece));
      feed(splitter.finish());
      decoder.finish();
    } catch (const AppError& error) {
      out.failure = error.text();
    }
  }
  return out;
}

const QString kCutOff =
    "The reply was cut off at the length limit before it finished. Ask for a smaller part of the map, or pick a model with a "
    "larger output limit.";

// Fixtures shaped as in the providers' public streaming documentation; every one holds multi-byte
// characters, so that some split offsets fall inside them.
const DecodingCase kCases[] = {
    {"openai_content_reasoning_tools_usage", ReplyFormat::openAiEvents, true,
     "data: {\"id\":\"c1\",\"choices\":[{\"index\":0,\"delta\":{\"role\":\"assistant\",\"content\":\"\"}}]}\n\n"
     "data: {\"choices\":[{\"delta\":{\"reasoning_content\":\"Th\xc3\xa9ory\"}}]}\n\n"
     "data: {\"choices\":[{\"delta\":{\"content\":\"Caf\xc3\xa9\xe2\x96\x81ok\"}}]}\n\n"
     ": keep-alive comment\n"
     "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"call_1\",\"type\":\"function\","
     "\"function\":{\"name\":\"search\",\"arguments\":\"\"}}]}}]}\n\n"
     "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\"{\\\"q\\\":\"}}]}}]}\n\n"
     "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1.9,\"function\":{\"arguments\":\"1}\"}}]}}]}\n\n"
     "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":9,\"completion_tokens\":4}}\n\n"
     "data: [DONE]\n\n"
     "data: {\"choices\":[{\"delta\":{\"content\":\"after the end\"}}]}\n\n",
     {reasoning("Th\u00e9ory"), text("Caf\u00e9 ok"), fragments({fragment("", 0, "call_1", "search")}),
      fragments({fragment("{\"q\":", 0)}), fragments({fragment("1}", 1)})},
     {}},
    {"openai_crlf_and_reasoning_alias", ReplyFormat::openAiEvents, false,
     "data: {\"choices\":[{\"delta\":{\"reasoning\":\"r\xc3\xa9\"}}]}\r\n\r\n"
     "data: {\"choices\":[{\"delta\":{\"content\":\"\xe2\x82\xac\"}}]}\r\n\r\n"
     "data: [DONE]\r\n\r\n",
     {reasoning("r\u00e9"), text("\u20ac")},
     {}},
    {"openai_error_frame", ReplyFormat::openAiEvents, false,
     "data: {\"choices\":[{\"delta\":{\"content\":\"h\xc3\xa9\"}}]}\n\n"
     "data: {\"error\":{\"message\":\"Upstream failure \xc3\xa9\",\"type\":\"server_error\"}}\n\n"
     "data: [DONE]\n\n",
     {text("h\u00e9")},
     "Upstream failure \u00e9"},
    {"openai_bad_frames_are_skipped", ReplyFormat::openAiEvents, true,
     "data: {not json \xc3\xa9\n"
     "data: [1,2]\n"
     "data: {\"choices\":[{\"delta\":{\"tool_calls\":[\"oops\"]}}]}\n"
     "data: {\"choices\":[{\"delta\":{\"content\":7}}]}\n"
     "data: {\"choices\":{\"delta\":{}}}\n"
     "data: {\"choices\":[{\"delta\":{\"content\":\"\xc3\xa9\"}}]}\n"
     "data:[DONE]\n",
     {text("\u00e9")},
     {}},
    {"openai_too_deep_frame_is_skipped", ReplyFormat::openAiEvents, false,
     "data: {\"error\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}\n"
     "data: {\"choices\":[{\"delta\":{\"content\":\"\xc3\xa9\"}}]}\n",
     {text("\u00e9")},
     {}},
    {"openai_only_reasoning_at_done", ReplyFormat::openAiEvents, false,
     "data: {\"choices\":[{\"delta\":{\"reasoning_content\":\"hmm \xc3\xa9\"}}]}\n\ndata: [DONE]\n\n",
     {reasoning("hmm \u00e9")},
     "The model streamed only reasoning and no answer text."},
    {"openai_only_reasoning_closed", ReplyFormat::openAiEvents, false,
     "data: {\"choices\":[{\"delta\":{\"reasoning_content\":\"hmm \xc3\xa9\"}}]}\n\n",
     {reasoning("hmm \u00e9")},
     "The model streamed only reasoning and no answer text."},
    {"openai_tools_without_offer_are_no_content", ReplyFormat::openAiEvents, false,
     "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"name\":\"s\xc3\xa9\"}}]}}]}\n\n"
     "data: [DONE]\n",
     {fragments({fragment("", 0, std::nullopt, "s\u00e9")})},
     "The model closed the stream without producing any text."},
    {"anthropic_thinking_tools_text_usage", ReplyFormat::anthropicEvents, true,
     "event: message_start\n"
     "data: {\"type\":\"message_start\",\"message\":{\"id\":\"msg_1\",\"role\":\"assistant\",\"content\":[],"
     "\"usage\":{\"input_tokens\":25,\"output_tokens\":1}}}\n\n"
     "event: content_block_start\n"
     "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"thinking\",\"thinking\":\"\"}}\n\n"
     "event: content_block_delta\n"
     "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"thinking_delta\",\"thinking\":\"Let me th\xc3\xaf"
     "nk\"}}\n\n"
     "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"signature_delta\",\"signature\":\"EqQBCgIYAh\"}}\n\n"
     "data: {\"type\":\"content_block_stop\",\"index\":0}\n\n"
     "event: ping\ndata: {\"type\":\"ping\"}\n\n"
     "data: {\"type\":\"content_block_start\",\"index\":1,\"content_block\":{\"type\":\"redacted_thinking\",\"data\":\"EmwKAhgB\"}}\n\n"
     "data: {\"type\":\"content_block_start\",\"index\":2,\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n"
     "data: {\"type\":\"content_block_delta\",\"index\":2,\"delta\":{\"type\":\"text_delta\",\"text\":\"Okay \xe2\x96\x81\"}}\n\n"
     "data: {\"type\":\"content_block_start\",\"index\":3,\"content_block\":{\"type\":\"tool_use\",\"id\":\"toolu_01\","
     "\"name\":\"get_weather\",\"input\":{}}}\n\n"
     "data: {\"type\":\"content_block_delta\",\"index\":3,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"loc\"}}\n\n"
     "data: {\"type\":\"content_block_delta\",\"index\":3,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"\\\":1}\"}}\n\n"
     "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"tool_use\"},\"usage\":{\"output_tokens\":15}}\n\n"
     "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n",
     {fragments({fragment("", 0, std::nullopt, "#thinking")}),
      fragments({fragment("Let me th\u00efnk", 0)}, "Let me th\u00efnk"), fragments({fragment("", 0, "EqQBCgIYAh")}),
      fragments({fragment("EmwKAhgB", 1, std::nullopt, "#redacted_thinking")}), text("Okay \u2581"),
      fragments({fragment("", 3, "toolu_01", "get_weather")}), fragments({fragment("{\"loc", 3)}), fragments({fragment("\":1}", 3)})},
     {},
     {{25, 15}}},
    {"anthropic_error_event", ReplyFormat::anthropicEvents, false,
     "data: {\"type\":\"message_start\",\"message\":{\"usage\":{\"input_tokens\":7,\"output_tokens\":1}}}\n\n"
     "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded \xc3\xa9\"}}\n\n",
     {},
     "overloaded_error: Overloaded \u00e9",
     {{7, 1}}},
    {"anthropic_refusal", ReplyFormat::anthropicEvents, false,
     "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"N\xc3\xb6\"}}\n\n"
     "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"refusal\"},\"usage\":{\"output_tokens\":3}}\n\n",
     {text("N\u00f6")},
     "The model declined to answer this request.",
     {{0, 3}}},
    {"anthropic_cut_off_after_text", ReplyFormat::anthropicEvents, false,
     "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"l\xc3\xa4nger\"}}\n\n"
     "data: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"max_tokens\"},\"usage\":{\"output_tokens\":8192}}\n\n"
     "data: {\"type\":\"message_stop\"}\n\n",
     {text("l\u00e4nger")},
     kCutOff,
     {{0, 8192}},
     1},
    {"anthropic_thinking_only_with_tools", ReplyFormat::anthropicEvents, true,
     "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"thinking\",\"thinking\":\"\"}}\n\n"
     "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"thinking_delta\",\"thinking\":\"\xc3\xa9\"}}\n\n"
     "data: {\"type\":\"message_stop\"}\n\n",
     {fragments({fragment("", 0, std::nullopt, "#thinking")}), fragments({fragment("\u00e9", 0)}, "\u00e9")},
     {}},
    {"anthropic_thinking_only_without_tools", ReplyFormat::anthropicEvents, false,
     "data: {\"type\":\"content_block_start\",\"index\":0,\"content_block\":{\"type\":\"thinking\",\"thinking\":\"\"}}\n\n"
     "data: {\"type\":\"content_block_delta\",\"index\":0,\"delta\":{\"type\":\"thinking_delta\",\"thinking\":\"\xc3\xa9\"}}\n\n"
     "data: {\"type\":\"message_stop\"}\n\n",
     {fragments({fragment("", 0, std::nullopt, "#thinking")}), fragments({fragment("\u00e9", 0)}, "\u00e9")},
     "The model streamed only reasoning and no answer text."},
    {"ollama_thinking_tools_done", ReplyFormat::ollamaLines, true,
     "{\"model\":\"qwen3\",\"message\":{\"role\":\"assistant\",\"content\":\"\",\"thinking\":\"Hmm\xe2\x96\x81\xc3\xa9\"},\"done\":false}\n"
     "\n"
     "{\"message\":{\"role\":\"assistant\",\"content\":\"Gr\xc3\xbc\xc3\x9f\xe2\x96\x81" "dich\"},\"done\":false}\r\n"
     "{\"message\":{\"role\":\"assistant\",\"content\":\"\",\"tool_calls\":[{\"function\":{\"name\":\"get_weather\","
     "\"arguments\":{\"city\":\"K\xc3\xb6ln\"}}},{\"function\":{\"name\":\"now\"}}]},\"done\":false}\n"
     "{\"message\":{\"role\":\"assistant\",\"content\":\"\"},\"done\":true,\"done_reason\":\"stop\",\"eval_count\":9}\n"
     "{\"message\":{\"role\":\"assistant\",\"content\":\"ignored\"},\"done\":false}\n",
     {reasoning("Hmm \u00e9"), text("Gr\u00fc\u00df dich"),
      fragments({fragment("{\"city\":\"K\u00f6ln\"}", -1, std::nullopt, "get_weather"), fragment("{}", -1, std::nullopt, "now")})},
     {}},
    {"ollama_error_line", ReplyFormat::ollamaLines, false,
     "{\"message\":{\"role\":\"assistant\",\"content\":\"\xc3\xa9\"},\"done\":false}\n"
     "{\"error\":\"model runner has unexpectedly stopped\"}\n",
     {text("\u00e9")},
     "model runner has unexpectedly stopped"},
    {"ollama_closed_without_content", ReplyFormat::ollamaLines, false,
     "{\"message\":{\"role\":\"assistant\",\"content\":\"\"},\"done\":false}\n{\"bad json \xc3\xa9",
     {},
     "The model closed the stream without producing any text."},
    {"ollama_text_without_done", ReplyFormat::ollamaLines, false,
     "{\"message\":{\"role\":\"assistant\",\"content\":\"\xc3\xa9\"},\"done\":false}",
     {text("\u00e9")},
     {}},
};

void PrintTo(const DecodingCase& c, std::ostream* os) { *os << c.name; }

class ReplyDecodingTest : public testing::TestWithParam<DecodingCase> {};

TEST_P(ReplyDecodingTest, GivesTheSameDeltasAndEndingAtEverySplitOffset) {
  const DecodingCase& c = GetParam();
  const Outcome whole = decode(c, {QByteArrayView(c.body)});
  EXPECT_EQ(whole.deltas, c.deltas);
  EXPECT_EQ(whole.failure, c.failure);
  EXPECT_EQ(whole.usage, c.usage);
  EXPECT_EQ(whole.capNotices, c.capNotices);
  const QByteArrayView body(c.body);
  for (qsizetype cut = 0; cut <= body.size(); ++cut) {
    const Outcome split = decode(c, {body.first(cut), body.sliced(cut)});
    ASSERT_EQ(split.deltas, whole.deltas) << "cut at " << cut;
    ASSERT_EQ(split.failure, whole.failure) << "cut at " << cut;
    ASSERT_EQ(split.usage, whole.usage) << "cut at " << cut;
  }
  QList<QByteArrayView> bytes;
  for (qsizetype i = 0; i < body.size(); ++i) bytes << body.sliced(i, 1);
  const Outcome byteByByte = decode(c, bytes);
  EXPECT_EQ(byteByByte.deltas, whole.deltas);
  EXPECT_EQ(byteByByte.failure, whole.failure);
}

INSTANTIATE_TEST_SUITE_P(Dialects, ReplyDecodingTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<DecodingCase>& info) { return std::string(info.param.name); });

TEST(StreamLineSplitterTest, KeepsEmptyLinesAndCarriageReturns) {
  StreamLineSplitter splitter;
  EXPECT_EQ(splitter.push("a\r\n\nb"), (QStringList{"a\r", ""}));
  EXPECT_EQ(splitter.push("c"), QStringList{});
  EXPECT_EQ(splitter.finish(), QStringList{"bc"});
  EXPECT_EQ(splitter.finish(), QStringList{});
}

TEST(StreamLineSplitterTest, MalformedUtf8AndOverlongLinesFail) {
  const auto failure = [](const std::function<void(StreamLineSplitter&)>& feed) {
    StreamLineSplitter splitter;
    try {
      feed(splitter);
    } catch (const AppError& error) {
      return error.text();
    }
    return QString();
  };
  EXPECT_EQ(failure([](auto& s) { s.push("ok\xff\n"); }), "FormatException: The reply is not valid UTF-8.");
  EXPECT_EQ(failure([](auto& s) {
              s.push("cut \xc3");
              s.finish();
            }),
            "FormatException: The reply is not valid UTF-8.");
  const QByteArray big(StreamLineSplitter::kMaxPartialLineBytes, 'x');
  EXPECT_EQ(failure([&](auto& s) { s.push(big); }), QString());
  EXPECT_EQ(failure([&](auto& s) {
              s.push(big);
              s.push("y");
            }),
            "The reply was larger than 4 MiB.");
  EXPECT_EQ(failure([&](auto& s) { s.push("line\n" + big + "z"); }), "The reply was larger than 4 MiB.");
}

} // namespace
} // namespace corvane
