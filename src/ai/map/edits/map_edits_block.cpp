#include "ai/map/edits/map_edits_block.h"

#include "ai/map/edits/edit_json.h"
#include "ai/map/edits/element_log_budget.h"
#include "ai/map/edits/map_edit_parse.h"
#include "ai/providers/reply_text.h"
#include "app/log/errors.h"
#include "app/log/log.h"

#include <algorithm>
#include <exception>
#include <unordered_set>
#include <vector>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;

constexpr std::string_view kEditsKey = "\"mapEdits\"";
constexpr std::string_view kJsonFence = "```json";
constexpr std::string_view kFence = "```";
// Each enclosing object is found by counting braces forward from its key, so only so many keys
// of one reply are tried.
constexpr int kEnclosingObjectsTried = 64;

// The length of UTF-8 text in the characters the rest of the system counts (UTF-16 units).
qint64 characterCount(std::string_view text) {
  qint64 count = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte & 0xC0) != 0x80) ++count;
    if (byte >= 0xF0) ++count;
  }
  return count;
}

std::exception_ptr notAnObject() {
  return std::make_exception_ptr(FormatException(QStringLiteral("The block is not a JSON object")));
}

void logUndecoded(std::string_view block, std::exception_ptr error) {
  Log::debug(QStringLiteral("[edits] block did not decode"),
             {CountLogField(QStringLiteral("block"), characterCount(block)), ErrorLogField(QStringLiteral("err"), error)});
}

std::optional<MapEdits> readFences(std::string_view text) {
  MapEdits edits;
  size_t from = 0;
  while (true) {
    const size_t open = text.find(kJsonFence, from);
    if (open == std::string_view::npos) break;
    const size_t bodyStart = open + kJsonFence.size();
    const size_t close = text.find(kFence, bodyStart);
    const std::string_view body = text.substr(bodyStart, close == std::string_view::npos ? std::string_view::npos : close - bodyStart);
    if (auto found = decodeMapEditsBlock(body)) edits.append(std::move(*found));
    if (close == std::string_view::npos) break;
    from = close + kFence.size();
  }
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

// The closing brace of every given opening brace, by one plain count over the text (strings not
// taken into account, as a model's damaged quoting would mislead a string-aware count).
std::vector<size_t> closingBraces(std::string_view text, const std::vector<size_t>& openings) {
  std::vector<size_t> sorted = openings;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<size_t> closes(sorted.size(), std::string_view::npos);
  std::vector<size_t> open;
  size_t resolved = 0;
  for (size_t i = sorted.front(); i < text.size() && resolved < sorted.size(); ++i) {
    if (text[i] == '{') {
      open.push_back(i);
    } else if (text[i] == '}' && !open.empty()) {
      const auto candidate = std::lower_bound(sorted.begin(), sorted.end(), open.back());
      if (candidate != sorted.end() && *candidate == open.back()) {
        closes[size_t(candidate - sorted.begin())] = i;
        ++resolved;
      }
      open.pop_back();
    }
  }
  std::vector<size_t> result;
  result.reserve(openings.size());
  for (const size_t opening : openings)
    result.push_back(closes[size_t(std::lower_bound(sorted.begin(), sorted.end(), opening) - sorted.begin())]);
  return result;
}

std::optional<MapEdits> readEnclosingObjects(std::string_view text) {
  std::vector<size_t> openings;
  size_t lastOpen = std::string_view::npos;
  size_t walked = 0;
  size_t from = 0;
  for (int tried = 0; tried < kEnclosingObjectsTried; ++tried) {
    const size_t key = text.find(kEditsKey, from);
    if (key == std::string_view::npos) break;
    for (; walked <= key; ++walked)
      if (text[walked] == '{') lastOpen = walked;
    if (lastOpen != std::string_view::npos) openings.push_back(lastOpen);
    from = key + kEditsKey.size();
  }
  if (openings.empty()) return std::nullopt;
  const std::vector<size_t> closes = closingBraces(text, openings);
  std::unordered_set<size_t> decoded;
  for (size_t i = 0; i < openings.size(); ++i) {
    if (closes[i] == std::string_view::npos || !decoded.insert(openings[i]).second) continue;
    if (auto edits = decodeMapEditsBlock(text.substr(openings[i], closes[i] - openings[i] + 1))) return edits;
  }
  return std::nullopt;
}

std::optional<MapEdit> elementEdit(std::string_view element, ElementLogBudget& log) {
  try {
    const Json object = decodeEditJson(element);
    if (!object.is_object()) std::rethrow_exception(notAnObject());
    MapEdit edit = parseMapEdit(object);
    if (edit.isComplete()) return edit;
    log.warn(QStringLiteral("[edits] a repaired element was still invalid"), {CountLogField(QStringLiteral("keys"), qint64(object.size()))});
  } catch (...) {
    log.debug(QStringLiteral("[edits] dropped an unrepairable element"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
  }
  return std::nullopt;
}

} // namespace

std::optional<MapEdits> decodeMapEditsBlock(std::string_view block) {
  block = trimmedJsonText(block);
  if (const size_t last = block.find_last_of("}]"); last != std::string_view::npos) block = block.substr(0, last + 1);
  Json decoded;
  try {
    decoded = decodeEditJson(block);
  } catch (...) {
    logUndecoded(block, std::current_exception());
    return std::nullopt;
  }
  if (!decoded.is_object()) {
    logUndecoded(block, notAnObject());
    return std::nullopt;
  }
  const auto list = decoded.find("mapEdits");
  if (list == decoded.end() || !list->is_array()) {
    Log::debug(QStringLiteral("[edits] block has no mapEdits key"));
    return std::nullopt;
  }
  MapEdits edits;
  ElementLogBudget log;
  for (const Json& element : *list) {
    if (!element.is_object()) continue;
    try {
      MapEdit edit = parseMapEdit(element);
      if (edit.isComplete()) edits.append(std::move(edit));
    } catch (...) {
      log.debug(QStringLiteral("[edits] skipped an edit that did not parse"), {ErrorLogField(QStringLiteral("err"), std::current_exception())});
    }
  }
  if (qsizetype(list->size()) > edits.size())
    Log::warn(QStringLiteral("[edits] some proposed edits were not valid"),
              {CountLogField(QStringLiteral("dropped"), qint64(list->size()) - edits.size()),
               CountLogField(QStringLiteral("of"), qint64(list->size()))});
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

std::optional<MapEdits> readMapEditsStandard(const QString& text) {
  const std::string reply = stripReasoningTags(text).toStdString();
  if (auto edits = readFences(reply)) return edits;
  if (auto edits = readEnclosingObjects(reply)) return edits;
  return decodeMapEditsBlock(reply);
}

std::optional<MapEdits> scanMapEditElements(std::string_view text) {
  const size_t key = text.find(kEditsKey);
  const size_t open = text.find('[', key == std::string_view::npos ? 0 : key + kEditsKey.size());
  if (open == std::string_view::npos) return std::nullopt;
  MapEdits edits;
  ElementLogBudget log;
  int depth = 0;
  bool inString = false;
  size_t objectStart = std::string_view::npos;
  for (size_t i = open + 1; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (depth == 0 && c == '{') objectStart = i;
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) {
        if (c == ']') break;
        continue;
      }
      if (--depth == 0 && objectStart != std::string_view::npos) {
        if (auto edit = elementEdit(text.substr(objectStart, i - objectStart + 1), log)) edits.append(std::move(*edit));
        objectStart = std::string_view::npos;
      }
    }
  }
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

} // namespace corvane
