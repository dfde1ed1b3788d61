#pragma once

#include "ai/providers/reply_delta.h"
#include "app/log/log_fields.h"

#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <functional>
#include <optional>

namespace corvane {

// How a streamed reply is framed.
enum class ReplyFormat { openAiEvents, anthropicEvents, ollamaLines };

struct ReplyDecoderSetup {
  ReplyFormat format = ReplyFormat::openAiEvents;
  // Tool-call fragments count as content only when the request offered tools.
  bool toolsOffered = false;
  LogFields requestFields;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // Given the reply's input and output tokens once, as the attempt ends (Anthropic only).
  std::function<void(qint64 input, qint64 output)> usageReport;
  // Given when the reply stops at the model's output cap.
  std::function<void()> outputCapNotice;
};

// Turns the lines of one attempt's reply into deltas, and decides how the reply ended: complete,
// empty, cut off, refused, or failed by the server mid-stream. One decoder serves one attempt.
class ReplyDecoder {
 public:
  explicit ReplyDecoder(ReplyDecoderSetup setup);
  // An attempt that was dropped or failed still reports the usage it saw.
  ~ReplyDecoder();
  ReplyDecoder(const ReplyDecoder&) = delete;
  ReplyDecoder& operator=(const ReplyDecoder&) = delete;

  // The delta that `line` carries, if any. Once the end marker came `ended()` holds and no more
  // lines are read. Throws AiReplyError when the line ends the reply with a failure.
  std::optional<ReplyDelta> line(const QString& line);
  // Call after the end marker, or when the byte stream ended: returns for a reply with content,
  // throws EmptyReplyError for one without.
  void finish();

  bool ended() const { return ended_; }
  bool anythingReceived() const { return textSeen_ || reasoningSeen_ || toolCallsSeen_; }
  int frames() const { return frames_; }
  qint64 chars() const { return chars_; }

 private:
  std::optional<ReplyDelta> eventLine(const QString& trimmed);
  std::optional<ReplyDelta> ndjsonLine(const QString& trimmed);
  std::optional<ReplyDelta> passOn(std::optional<ReplyDelta> delta);
  void endAt(const char* emptyLogLine);
  void recordUsage(const nlohmann::json& frame);
  void settleUsage();
  LogFields withRequest(LogFields fields) const;
  std::chrono::microseconds took() const;
  bool contentSeen() const { return textSeen_ || toolCallsSeen_; }

  ReplyDecoderSetup setup_;
  bool ended_ = false;
  const char* emptyAtEnd_ = nullptr;  // the warning for a reply that ended empty
  bool textSeen_ = false;
  bool reasoningSeen_ = false;
  bool toolCallsSeen_ = false;
  int frames_ = 0;
  qint64 chars_ = 0;
  bool usageSeen_ = false;
  bool usageSettled_ = false;
  qint64 inputTokens_ = 0;
  qint64 outputTokens_ = 0;
};

} // namespace corvane
