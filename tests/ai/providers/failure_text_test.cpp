#include "ai/providers/ai_errors.h"
#include "ai/providers/cleartext_guard.h"
#include "ai/providers/failure_text.h"
#include "app/log/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace corvane {
namespace {

using namespace std::chrono_literals;

std::exception_ptr http(int status, QByteArray body = {}, HttpHeaders headers = {}, QString statusMessage = {}) {
  HttpResponse response;
  response.status = status;
  response.statusMessage = std::move(statusMessage);
  response.headers = std::move(headers);
  response.body = std::move(body);
  return std::make_exception_ptr(HttpClientException(HttpFailureKind::badResponse, {}, response));
}

std::exception_ptr kind(HttpFailureKind failure, QString message = {}) {
  return std::make_exception_ptr(HttpClientException(failure, std::move(message)));
}

template <typename E>
std::exception_ptr error(E e) {
  return std::make_exception_ptr(std::move(e));
}

struct Row {
  const char* name;
  std::exception_ptr failure;
  QString endpoint;
  QString provider;
  QString message;
  std::optional<QString> detail = std::nullopt;
};

const QString kNoCredit = " has no API credit left on this account. Add credit at ";

TEST(DescribeModelErrorTest, EveryFailureGetsItsDetailAndMessage) {
  const Row rows[] = {
      {"prompt too large", error(PromptTooLarge(9000, 8192)), "", "ollama",
       "This chat is too long for the model's context (about 9000 tokens needed, 8192 available). Start a new chat, or ask about a "
       "smaller part of the map.",
       "The prompt needs about 9000 tokens, more than the 8192 available."},
      {"prompt over limit", error(PromptOverLimit(40000, 32768, "OpenAI")), "", "openai",
       "About 40000 tokens would be sent to OpenAI — more than the 32768-token limit set in Settings. Ask about a smaller part of "
       "the map, or raise the limit under the provider."},
      {"stall silent", error(StallTimeout(300s, false)), "", "ollama",
       "The model sent nothing for 5 min, so the app stopped waiting. Check that it is loaded and not sharing memory with another "
       "model.",
       "No completed reply after 5 min (nothing received)."},
      {"stall generating", error(StallTimeout(720s, true)), "", "ollama",
       "The model was still generating after 12 min, so the app stopped waiting. It may be running short of GPU memory — close "
       "other models, or try a smaller one."},
      {"empty", error(EmptyReplyError(false)), "", "", "The model returned an empty reply. Ask again, or choose another model in Settings.",
       "The model closed the stream without producing any text."},
      {"reasoning only", error(EmptyReplyError(true)), "", "",
       "The model spent the whole reply thinking and never answered. Ask something more specific, or choose another model in "
       "Settings.",
       "The model streamed only reasoning and no answer text."},
      {"reply overloaded", error(AiReplyError("overloaded_error: Overloaded")), "", "anthropic",
       "The provider is overloaded — it is busy right now, not refusing you. Try again shortly.", "overloaded_error: Overloaded"},
      {"reply rate limited", error(AiReplyError("rate_limit_error: slow down")), "", "anthropic",
       "Rate limit reached — your account is sending faster than its quota allows. Try again shortly."},
      {"reply other", error(AiReplyError("boom")), "", "", "The server stopped generating: boom"},
      {"reply context overflow",
       error(AiReplyError(R"({"type":"exceed_context_size_error","n_prompt_tokens": 9000,"n_ctx":4096})")), "", "lmstudio",
       "This chat is too long for the model's context (9000 tokens needed, 4096 available). Start a new chat, or load the model "
       "with a larger context length."},
      {"cleartext", error(CleartextRefused("http://user:secret@api.example.com/v1")), "", "custom",
       "Refusing to send map content unencrypted to api.example.com. Use https://, or point at a server on your own network.",
       "Refusing to send data over unencrypted HTTP to a public host (http://api.example.com/v1). Use https:// for public "
       "servers, or a local-network address for Ollama."},
      {"unreadable edits", error(UnreadableEditsError(3, 65s, 10)), "", "",
       "The model replied, but nothing in it was a map change the app could read. Tried 3 times over 0:01:05. Try again, or pick "
       "another model in Settings."},
      {"unreadable edits once", error(UnreadableEditsError(1, 5s, 10)), "", "",
       "The model replied, but nothing in it was a map change the app could read. Tried 1 time over 0:00:05. Try again, or pick "
       "another model in Settings."},
      {"model not listed", error(ModelNotListedError("The server does not list m.")), "", "", "The server does not list m.", ""},
      {"reply too large", error(ReplyTooLarge(4 * 1024 * 1024)), "", "",
       "The server sent a reply too large to read. Check the base URL in Settings.", "The reply was larger than 4 MiB."},
      {"401 header missing", http(401, R"({"error":{"type":"authentication_error","message":"x-api-key header is required"}})"), "",
       "anthropic",
       "Authentication failed (401) — the provider says the authentication header was missing, which is a fault in this app "
       "rather than in your key. Please report it: \"x-api-key header is required\"."},
      {"401 silent", http(401), "", "openai", "Authentication failed (401) — check your API key in Settings.",
       "HttpClientException: "},
      {"401 said", http(401, R"({"error":{"message":"invalid x-api-key"}})"), "", "anthropic",
       "Authentication failed (401) — check your API key in Settings. The provider said: \"invalid x-api-key\".",
       QString(R"({"error":{"message":"invalid x-api-key"}})") + "\n\nHttpClientException: "},
      {"403 hosted", http(403), "", "openai", "Access denied (403) — check your API key, and that it has access to this model."},
      {"403 custom", http(403), "", "custom", "Access denied (403) — check your API key."},
      {"404 hosted", http(404), "", "openai",
       "Not found (404) — OpenAI does not have this model. Open Settings and press Reload next to Model: the app will ask the "
       "provider what it actually serves and flag anything it no longer offers."},
      {"404 local", http(404), "", "lmstudio",
       "Not found (404) — verify the AI base URL in Settings. An OpenAI-compatible endpoint usually ends in /v1; also re-check the "
       "model name and provider selection."},
      {"quota openai", http(429, R"({"error":{"message":"You exceeded your current quota","type":"insufficient_quota"}})"), "", "openai",
       "OpenAI" + kNoCredit +
           "https://platform.openai.com/settings/organization/billing (Settings → Billing) — the app and your API key are both "
           "fine, and waiting will not clear this."},
      {"quota unnamed", http(400, R"({"error":{"message":"Your credit balance is too low"}})"), "", "",
       "Custom" + kNoCredit +
           "https://console.anthropic.com/settings/billing (Settings → Billing) — the app and your API key are both fine, and "
           "waiting will not clear this."},
      {"429 retry-after", http(429, {}, {{"retry-after", "30"}}), "", "openai", "Rate limit reached (429) — try again in 30s."},
      {"429", http(429), "", "openai", "Rate limit reached (429) — try again shortly."},
      {"529", http(529), "", "anthropic",
       "The provider is overloaded (529) — it is busy right now, not refusing you. Try again shortly."},
      {"400 workspace", http(400, R"({"error":{"message":"anthropic-workspace-id header is required for this key"}})"), "",
       "anthropic",
       "This API key is not tied to one workspace, so the request has to name the workspace it acts in. Put the workspace ID in "
       "Settings (Console → Settings → Workspaces, ID column) — or create a key scoped to a single workspace, which needs no ID "
       "at all."},
      {"400 context", http(400, R"({"error":"prompt exceeds the available context size"})"), "", "lmstudio",
       "This chat is too long for the model's context. Start a new chat, or load the model with a larger context length."},
      {"500 said", http(500, R"({"error":{"message":"db   down"}})"), "", "custom", "API error 500 — db down"},
      {"502 phrase", http(502, {}, {}, "Bad Gateway"), "", "custom", "API error 502 — Bad Gateway"},
      {"connect time-out", kind(HttpFailureKind::connectionTimeout, "timed out"), " http://u:secret@box:11434 ", "ollama",
       "Could not connect to http://box:11434 within 5s — nothing is listening, or a firewall is dropping the connection.",
       "timed out"},
      {"connect time-out unnamed", kind(HttpFailureKind::connectionTimeout, "t"), "", "ollama",
       "Could not connect to the AI service within 5s — nothing is listening, or a firewall is dropping the connection."},
      {"receive time-out", kind(HttpFailureKind::receiveTimeout, "t"), "", "", "Connection timed out — check your network and AI settings."},
      {"send time-out", kind(HttpFailureKind::sendTimeout, "t"), "", "", "Connection timed out — check your network and AI settings."},
      {"certificate", kind(HttpFailureKind::certificateRejected, "t"), "", "",
       "The server's TLS certificate was rejected. Check the address, or use http:// for a server on your own network."},
      {"cancelled", kind(HttpFailureKind::cancelled, "The request was cancelled."), "", "", "Stopped.", ""},
      {"connection error", kind(HttpFailureKind::connectionError, "refused"), "", "",
       "Cannot reach AI service — check the base URL in Settings."},
      {"bare other", kind(HttpFailureKind::other), "http://box:1234/v1", "lmstudio",
       "The request to http://box:1234/v1 failed before any reply arrived. Check the base URL and model in Settings, then run "
       "diagnostics.",
       "HttpClientException: "},
      {"other with message", kind(HttpFailureKind::other, "SocketException: boom"), "http://box:11434", "ollama",
       "Couldn't reach Ollama at http://box:11434. The service may have stopped.", "HttpClientException: SocketException: boom"},
      {"inner error", std::make_exception_ptr(HttpClientException(HttpFailureKind::other, "x", std::nullopt,
                                                                 std::make_exception_ptr(std::runtime_error("errno = 111")))),
       "http://box:11434", "ollama", "Couldn't reach Ollama at http://box:11434. The service may have stopped.", "x"},
      {"anything else", std::make_exception_ptr(std::runtime_error("Connection refused (errno = 111)")), "http://box:11434", "ollama",
       "Couldn't reach Ollama at http://box:11434. The service may have stopped.", "Connection refused (errno = 111)"},
  };
  for (const Row& row : rows) {
    const FailureText text = describeModelError(row.failure, row.endpoint, row.provider);
    EXPECT_EQ(text.message, row.message) << row.name;
    if (row.detail) {
      EXPECT_EQ(text.detail, *row.detail) << row.name;
    }
  }
}

TEST(DescribeModelErrorTest, TooLargeWholeReplyNamesTheCap) {
  const auto failure = std::make_exception_ptr(HttpClientException(HttpFailureKind::badResponse, "too large", std::nullopt, nullptr,
                                                                    HttpFailureReason::tooLarge));
  EXPECT_EQ(describeModelError(failure, "", "openai"),
            (FailureText{"The reply was larger than 16 MiB.",
                         "The server sent a reply too large to read. Check the base URL in Settings."}));
}

TEST(DescribeModelErrorTest, AnEchoedKeyAndUrlCredentialsAreNeverShown) {
  const QString key = "sk-distinctive-4711";
  const auto echoed = http(401, R"({"error":{"message":"Incorrect API key provided: sk-distinctive-4711 at https://u:secret@x.io"}})");
  const FailureText text = describeModelError(echoed, "https://u:secret@x.io/v1", "openai", key);
  for (const QString& shown : {text.detail, text.message}) {
    EXPECT_FALSE(shown.contains("distinctive")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("secret")) << shown.toStdString();
  }
  EXPECT_TRUE(text.message.contains("<redacted>")) << text.message.toStdString();
}

TEST(DescribeRuntimeErrorTest, FirstMatchingRowGivesTheMessage) {
  const std::pair<QString, QString> rows[] = {
      {"Connection refused (errno = 111)", "Couldn't reach Ollama at http://127.0.0.1:11434. The service may have stopped."},
      {"Connection timeout after 5s", "Connection to Ollama timed out."},
      {"ReceiveTimeout", "Ollama did not respond in time."},
      {"SendTimeout", "Could not send the request to Ollama."},
      {"Error -60005", "Install failed — the administrator password was incorrect. Try again and enter your macOS login password."},
      {"pkexec dismissed", "Install canceled — administrator approval is required to install Ollama."},
      {"osascript: User canceled.", "Install canceled — administrator approval is required to install Ollama."},
      {"operation cancelled", "Canceled."},
      {"installer: curl: (6) Could not resolve host", "Could not download the Ollama installer."},
      {"open models: No such file or directory", "Ollama couldn't read or write its own files. Restart Ollama and try again."},
      {"pull model manifest: file does not exist", "Ollama doesn't have that model tag. The registry may not host it yet."},
      {"HTTP 401", "Authentication failed (401)."},
      {"HTTP 403", "Access denied (403)."},
      {"HTTP 429", "Rate limit reached. Try again shortly."},
      {"HTTP 502", "Ollama returned a server error. Try again shortly."},
      {"msiexec exit 1602", "Install canceled by the user."},
      {"msiexec exit 1603", "Installer encountered a fatal error."},
      {"SHA-256 mismatch", "Installer integrity check failed — refusing to run it."},
      {"the installer failed", "The Ollama installer failed."},
      {"  odd   thing. This indicates an error which most likely cannot be solved by the library.  ", "odd thing."},
  };
  for (const auto& [error, message] : rows)
    EXPECT_EQ(describeRuntimeError(error, "http://127.0.0.1:11434", "Ollama").message, message) << error.toStdString();
  EXPECT_EQ(describeRuntimeError("  ", "e", "Ollama"), (FailureText{"", "Unknown error."}));
  EXPECT_EQ(describeRuntimeError(" a   b ", "e", "Ollama").detail, "a b");
}

} // namespace
} // namespace corvane
