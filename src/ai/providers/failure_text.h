#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace corvane {

// What a failed request shows: the technical detail under "Show details" and one sentence for
// the user.
struct FailureText {
  QString detail;
  QString message;
  bool operator==(const FailureText&) const = default;
};

// Any failure of a model request. `endpoint` is the base URL the user knows the server by (its
// credentials are never shown); `apiKey`, when given, is masked wherever a body echoes it.
FailureText describeModelError(const std::exception_ptr& failure, const QString& endpoint, const QString& providerId = {},
                               const QString& apiKey = {});

// A failure text of a local-runtime operation, or any failure without a better translation.
FailureText describeRuntimeError(const QString& errorText, const QString& endpoint, const QString& label);

// The user message for a prompt too long for the model's context, when the text says so.
std::optional<QString> contextOverflowMessage(const QString& text);
std::optional<QString> overloadMessage(const QString& text);
// Trimmed, without the HTTP library's stock sentence, white-space runs made one blank.
QString cleanErrorText(const QString& text);

} // namespace corvane
