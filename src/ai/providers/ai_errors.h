#pragma once

#include "app/log/app_error.h"

#include <QString>

#include <chrono>

namespace corvane {

// The failures of the AI layer. Their text form is their message alone: the translators show it
// as a technical detail next to a one-sentence message for the user.
class AiError : public AppError {
 public:
  explicit AiError(QString message) : AppError(ErrorKind::Other, std::move(message)) {}
  QString text() const override { return message(); }
};

// The whole minutes of a duration, rounded down.
qint64 wholeMinutes(std::chrono::microseconds duration);
// "1 attempt", "3 attempts": the count and the noun, plural unless the count is 1.
QString countedNoun(qint64 count, const char* noun);

// A hosted provider would receive a larger prompt than the user's limit allows.
class PromptOverLimit : public AiError {
 public:
  PromptOverLimit(int estimate, int limit, QString providerLabel);
  int estimate() const { return estimate_; }
  int limit() const { return limit_; }
  const QString& providerLabel() const { return providerLabel_; }

 private:
  int estimate_;
  int limit_;
  QString providerLabel_;
};

// No completed reply within the reply budget.
class StallTimeout : public AiError {
 public:
  StallTimeout(std::chrono::microseconds budget, bool stillGenerating);
  std::chrono::microseconds budget() const { return budget_; }
  bool stillGenerating() const { return stillGenerating_; }

 private:
  std::chrono::microseconds budget_;
  bool stillGenerating_;
};

class EmptyReplyError : public AiError {
 public:
  explicit EmptyReplyError(bool reasoningOnly);
  bool reasoningOnly() const { return reasoningOnly_; }

 private:
  bool reasoningOnly_;
};

// The server or the model ended the reply with a reason of its own (mid-stream error, refusal,
// cut off at the output limit).
class AiReplyError : public AiError {
 public:
  explicit AiReplyError(QString message) : AiError(std::move(message)) {}
};

class NoToolCallError : public AiError {
 public:
  explicit NoToolCallError(QString model);
  const QString& model() const { return model_; }

 private:
  QString model_;
};

class AgentTimeout : public AiError {
 public:
  explicit AgentTimeout(std::chrono::microseconds budget);
  std::chrono::microseconds budget() const { return budget_; }

 private:
  std::chrono::microseconds budget_;
};

// No attempt of the map-extend edit loop gave readable map edits.
class UnreadableEditsError : public AiError {
 public:
  UnreadableEditsError(int attempts, std::chrono::microseconds timeSpent, int lastReplyLength);
  int attempts() const { return attempts_; }
  std::chrono::microseconds timeSpent() const { return timeSpent_; }
  int lastReplyLength() const { return lastReplyLength_; }

 private:
  int attempts_;
  std::chrono::microseconds timeSpent_;
  int lastReplyLength_;
};

// The provider does not list the configured model; the message is shown to the user as it is.
class ModelNotListedError : public AiError {
 public:
  explicit ModelNotListedError(QString message) : AiError(std::move(message)) {}
};

// No context window of the local runtime can hold the prompt.
class PromptTooLarge : public AiError {
 public:
  PromptTooLarge(int tokensNeeded, int tokensAvailable);
  int tokensNeeded() const { return tokensNeeded_; }
  int tokensAvailable() const { return tokensAvailable_; }

 private:
  int tokensNeeded_;
  int tokensAvailable_;
};

// A reply line, or a whole reply, larger than the client will hold.
class ReplyTooLarge : public AiError {
 public:
  explicit ReplyTooLarge(qint64 limitBytes);
  qint64 limitBytes() const { return limitBytes_; }

 private:
  qint64 limitBytes_;
};

} // namespace corvane
