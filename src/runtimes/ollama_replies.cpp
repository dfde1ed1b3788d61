/*
 * Turns the bodies of Ollama's replies into plain values, without network access or state kept
 * between calls. Bad input is reported in two ways: the model list and the model facts throw
 * FormatException when the body is not JSON, while a pull line and an unload reply express it in
 * their result. The model facts are read by a streaming parser that keeps just the needed numbers;
 * the others build a JSON value.
 */
#include "runtimes/ollama_replies.h"

#include "app/log/errors.h"
#include "app/log/json_depth.h"
#include "runtimes/runtime_json.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace corvane::runtimes {

namespace {

using nlohmann::json;

// The members of the top-level "model_info" object that hold numbers, in the reply's order
// (nlohmann's objects sort their keys, and an ordered object is quadratic in its size).
class ModelInfoNumbers : public nlohmann::json_sax<json> {
 public:
  // A number that does not convert to 64 bits keeps its key but has no value; field skips it.
  std::vector<std::pair<std::string, std::optional<qint64>>> numbers;
  bool found = false;

  bool null() override { return scalar(std::nullopt, false); }
  bool boolean(bool) override { return scalar(std::nullopt, false); }
  bool number_integer(number_integer_t value) override { return scalar(jsonInteger(json(value)), true); }
  bool number_unsigned(number_unsigned_t value) override { return scalar(jsonInteger(json(value)), true); }
  bool number_float(number_float_t value, const string_t&) override { return scalar(jsonInteger(json(value)), true); }
  bool string(string_t&) override { return scalar(std::nullopt, false); }
  bool binary(binary_t&) override { return scalar(std::nullopt, false); }
  bool start_object(std::size_t) override {
    // Depth 1 is directly inside the outermost object, so a "model_info" nested deeper is ignored.
    if (depth_ == 1 && key_ == "model_info") {
      inInfo_ = true;
      found = true;
    }
    ++depth_;
    return true;
  }
  bool key(string_t& value) override {
    key_ = value;
    return true;
  }
  bool end_object() override {
    --depth_;
    // Back at depth 1, the member just closed was a direct one. An object nested in "model_info"
    // closes to depth 2 and leaves the flag set.
    if (depth_ == 1) inInfo_ = false;
    return true;
  }
  bool start_array(std::size_t) override {
    // Arrays count as depth too, which keeps their elements from passing for direct members.
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool scalar(std::optional<qint64> number, bool isNumber) {
    // Depth 2 is directly inside "model_info". The elements of a long array there sit at depth 3
    // and are not stored.
    if (inInfo_ && depth_ == 2 && isNumber) numbers.emplace_back(key_, number);
    return true;
  }
  int depth_ = 0;
  bool inInfo_ = false;
  std::string key_;
};

// Keys carry a model family prefix: "llama.block_count" matches "block_count". The dot is
// required, so "xblock_count" does not match, and the size test keeps the index before the name in
// range.
bool matchesField(const std::string& key, const std::string& name) {
  if (key == name) return true;
  return key.size() > name.size() && key.compare(key.size() - name.size(), name.size(), name) == 0 &&
         key[key.size() - name.size() - 1] == '.';
}

// The first match with a usable number wins, in reply order.
std::optional<qint64> field(const ModelInfoNumbers& info, const std::string& name) {
  for (const auto& [key, number] : info.numbers)
    if (number && matchesField(key, name)) return number;
  return std::nullopt;
}

} // namespace

std::optional<QList<OllamaModelEntry>> readOllamaModelList(QByteArrayView body) {
  const json reply = parseRuntimeReply(body, QStringLiteral("The model list"));
  if (!reply.is_object()) return std::nullopt;
  const auto models = reply.find("models");
  if (models == reply.end() || !models->is_array()) return std::nullopt;
  QList<OllamaModelEntry> entries;
  for (const json& item : *models) {
    if (!item.is_object()) continue;
    OllamaModelEntry entry;
    // "model" is read only when "name" is missing altogether, not when it has another type.
    entry.name = item.contains("name") ? memberText(item, "name") : memberText(item, "model");
    entry.size = memberInteger(item, "size");
    entry.contextLength = memberInteger(item, "context_length");
    entry.sizeVram = memberInteger(item, "size_vram");
    entries.append(std::move(entry));
  }
  return entries;
}

std::variant<DownloadProgress, UnreadablePullLine> readPullLine(QByteArrayView line) {
  line = line.trimmed();
  const std::string_view text(line.data(), size_t(line.size()));
  if (jsonTooDeepAt(text) >= 0) return UnreadablePullLine{QStringLiteral("nests too deep")};
  // Parsing without exceptions gives a discarded value for bad JSON, tested next.
  const json value = json::parse(text, nullptr, false);
  if (value.is_discarded()) return UnreadablePullLine{QStringLiteral("not JSON")};
  if (!value.is_object()) return UnreadablePullLine{QStringLiteral("not an object")};
  DownloadProgress event;
  event.step = memberText(value, "status").value_or(QString());
  // An "error" member settles the event; the byte counts and digest are then not read.
  if (value.contains("error")) {
    event.error = memberText(value, "error").value_or(QStringLiteral("The pull failed."));
    return event;
  }
  event.bytesDone = memberInteger(value, "completed");
  event.bytesTotal = memberInteger(value, "total");
  event.digest = memberText(value, "digest").value_or(QString());
  event.finished = event.step == QLatin1String("success");
  return event;
}

bool readUnloadAcknowledged(QByteArrayView body) {
  const std::string_view text(body.data(), size_t(body.size()));
  if (jsonTooDeepAt(text) >= 0) return false;
  json reply = json::parse(text, nullptr, false);
  // A JSON text is unwrapped once and its content parsed as a reply of its own. A second layer of
  // quoting gives false.
  if (reply.is_string()) {
    const std::string inner = reply.get<std::string>();
    if (jsonTooDeepAt(inner) >= 0) return false;
    reply = json::parse(inner, nullptr, false);
  }
  if (!reply.is_object()) return false;
  const auto done = reply.find("done");
  // Only the boolean true counts, not 1 or the text "true".
  return done != reply.end() && done->is_boolean() && done->get<bool>();
}

// Multiplies the block count, key-value heads and head size, then doubles twice. With 32 blocks, 8
// key-value heads, an embedding length of 4096 and 32 heads, the head size is 4096 / 32 = 128 and
// the result 32 * 2 * 8 * 128 * 2 = 131072 bytes.
std::optional<qint64> readKvBytesPerToken(QByteArrayView body) {
  const std::string_view text(body.data(), size_t(body.size()));
  requireJsonDepth(text, QStringLiteral("The model facts"));
  ModelInfoNumbers info;
  if (!json::sax_parse(text, &info)) throw FormatException(QStringLiteral("The model facts are not valid JSON"));
  if (!info.found) return std::nullopt;
  const auto blocks = field(info, "block_count");
  const auto kvHeads = field(info, "attention.head_count_kv");
  if (!blocks || !kvHeads) return std::nullopt;
  std::optional<qint64> headSize = field(info, "attention.key_length");
  if (!headSize) {
    const auto embedding = field(info, "embedding_length");
    const auto heads = field(info, "attention.head_count");
    // Heads must be positive, as the next step divides by them.
    if (!embedding || !heads || *heads <= 0) return std::nullopt;
    headSize = *embedding / *heads;
  }
  qint64 bytes = 0;
  // Checked before multiplying, because two negative figures would give a plausible positive
  // product.
  if (*blocks < 0 || *kvHeads < 0 || *headSize < 0) return std::nullopt;
  // Each step feeds the next through bytes, and the chain stops at the first overflow.
  if (__builtin_mul_overflow(*blocks, qint64(2), &bytes) || __builtin_mul_overflow(bytes, *kvHeads, &bytes) ||
      __builtin_mul_overflow(bytes, *headSize, &bytes) || __builtin_mul_overflow(bytes, qint64(2), &bytes)) {
    return std::nullopt;
  }
  return bytes;
}

bool ollamaNamesMatch(const QString& listed, const QString& model) {
  if (listed == model) return true;
  // With neither sign present both positions are -1, so "mistral" is untagged; in
  // "host:5000/mistral" the colon comes before the slash, so that is untagged too. The empty name
  // is excluded, or it would match ":latest".
  const bool untagged = !model.isEmpty() && model.lastIndexOf(u':') <= model.lastIndexOf(u'/');
  return untagged && listed == model + QStringLiteral(":latest");
}

} // namespace corvane::runtimes
