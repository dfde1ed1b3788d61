#pragma once

namespace corvane {

// The base URL each provider starts with. The local runtimes are written with the loopback
// address itself, so that no name lookup can send them elsewhere. The settings defaults and the
// provider presets share these, so a stored default URL is always recognised as its provider's.
inline constexpr char kOllamaDefaultBaseUrl[] = "http://127.0.0.1:11434/v1";
inline constexpr char kLmStudioDefaultBaseUrl[] = "http://127.0.0.1:1234/v1";
inline constexpr char kAnthropicDefaultBaseUrl[] = "https://api.anthropic.com/v1";
inline constexpr char kOpenAiDefaultBaseUrl[] = "https://api.openai.com/v1";

} // namespace corvane
