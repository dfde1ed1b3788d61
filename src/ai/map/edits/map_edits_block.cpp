/*
 * Turns reply text into complete map edits, trying large blocks first and single elements last.
 * readMapEditsStandard chooses the form of the text to read, then offers the fences, the objects
 * around a mapEdits key and the whole text to one BlockDecoder. The decoder keys its results by
 * address and length, so what balanced() or json() learned earlier spares edits() a parse.
 * scanMapEditElements works without the decoder, for a caller whose standard reading gave none.
 */
#include "ai/map/edits/map_edits_block.h"

#include "ai/map/edits/edit_json.h"
#include "ai/map/edits/element_log_budget.h"
#include "ai/map/edits/map_edit_parse.h"
#include "ai/providers/reply_text.h"
#include "app/log/errors.h"
#include "app/log/log.h"

#include <algorithm>
#include <exception>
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

const EditJsonFailure kNotAnObject{QStringLiteral("The block is not a JSON object"), std::nullopt};

void logUndecoded(std::string_view block, const EditJsonFailure& failure) {
  // Checked before the fields are built, because the block, perhaps a whole reply, is converted to
  // a QString for its count.
  if (!logWrites(LogLevel::debug)) return;
  Log::debug(QStringLiteral("[edits] block did not decode"),
             {CharCountLogField(QStringLiteral("block"), QString::fromUtf8(block.data(), qsizetype(block.size()))), ErrorLogField(QStringLiteral("err"), failure.asError())});
}

std::exception_ptr refusalError(const QString& refusal) { return std::make_exception_ptr(FormatException(refusal)); }

// True when trimming the text would remove a space outside ASCII, which the UTF-8 trim keeps.
bool endsInWideSpace(const QString& text) {
  // Both ends are examined. With a space and then U+00A0 in front, start moves to 1 and the answer
  // is true; a text of nothing but ASCII spaces gives false.
  const auto asciiSpace = [](QChar c) { return c.unicode() < 0x80 && c.isSpace(); };
  qsizetype start = 0;
  while (start < text.size() && asciiSpace(text[start])) ++start;
  if (start < text.size() && text[start].isSpace()) return true;
  qsizetype end = text.size();
  while (end > start && asciiSpace(text[end - 1])) --end;
  return end > start && text[end - 1].isSpace();
}

// Edits of all fences are joined in reply order. A last fence that was not closed runs to the end
// of the text, so a reply cut inside it is still offered to the decoder.
std::optional<MapEdits> readFences(std::string_view text, BlockDecoder& blocks) {
  MapEdits edits;
  size_t from = 0;
  while (true) {
    const size_t open = text.find(kJsonFence, from);
    if (open == std::string_view::npos) break;
    const size_t bodyStart = open + kJsonFence.size();
    const size_t close = text.find(kFence, bodyStart);
    const std::string_view body = text.substr(bodyStart, close == std::string_view::npos ? std::string_view::npos : close - bodyStart);
    if (auto found = blocks.edits(body)) edits.append(std::move(*found));
    if (close == std::string_view::npos) break;
    from = close + kFence.size();
  }
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

// The closing brace of every given opening brace, by one plain count over the text (strings not
// taken into account, as a model's damaged quoting would mislead a string-aware count).
std::vector<size_t> closingBraces(std::string_view text, const std::vector<size_t>& openings) {
  // The openings must not be empty, as sorted.front() is read below; readEnclosingObjects checks
  // that. Two keys can share one brace, and a duplicate left in would keep resolved below the
  // size, so the loop could not stop early.
  std::vector<size_t> sorted = openings;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  std::vector<size_t> closes(sorted.size(), std::string_view::npos);
  // Stack of the braces still open. In {"a":{"mapEdits":[{}]}} with opening 5, braces 5 and 18 are
  // pushed, the one at 19 pops 18, which was not asked for, and the one at 21 pops 5, so closes[0]
  // becomes 21 and the loop ends.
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

std::optional<MapEdits> readEnclosingObjects(std::string_view text, BlockDecoder& blocks) {
  std::vector<size_t> openings;
  size_t lastOpen = std::string_view::npos;
  size_t walked = 0;
  size_t from = 0;
  for (int tried = 0; tried < kEnclosingObjectsTried; ++tried) {
    const size_t key = text.find(kEditsKey, from);
    if (key == std::string_view::npos) break;
    // walked and lastOpen carry over between keys, so the text is passed once in all, and a key
    // with no brace since the last one gets the same opening again.
    for (; walked <= key; ++walked)
      if (text[walked] == '{') lastOpen = walked;
    if (lastOpen != std::string_view::npos) openings.push_back(lastOpen);
    from = key + kEditsKey.size();
  }
  if (openings.empty()) return std::nullopt;
  const std::vector<size_t> closes = closingBraces(text, openings);
  for (size_t i = 0; i < openings.size(); ++i) {
    if (closes[i] == std::string_view::npos) continue;
    // The first object that gives edits ends the search, unlike the fences, whose edits are
    // joined.
    if (auto edits = blocks.edits(text.substr(openings[i], closes[i] - openings[i] + 1))) return edits;
  }
  return std::nullopt;
}

std::optional<MapEdit> elementEdit(std::string_view element, ElementLogBudget& log) {
  EditJsonFailure failure;
  auto object = decodeEditJson(element, &failure);
  // JSON of another kind is turned into a failure, so that both cases leave through the one logged
  // exit below.
  if (object && !object->is_object()) {
    failure = kNotAnObject;
    object.reset();
  }
  if (!object) {
    if (log.admits(LogLevel::debug))
      Log::debug(QStringLiteral("[edits] dropped an unrepairable element"), {ErrorLogField(QStringLiteral("err"), failure.asError())});
    return std::nullopt;
  }
  MapEditRefusal refusal;
  auto edit = tryParseMapEdit(*object, refusal);
  if (!edit) {
    if (log.admits(LogLevel::debug))
      Log::debug(QStringLiteral("[edits] dropped an unrepairable element"), {ErrorLogField(QStringLiteral("err"), refusalError(refusal.message()))});
    return std::nullopt;
  }
  if (edit->isComplete()) return edit;
  if (log.admits(LogLevel::warn))
    Log::warn(QStringLiteral("[edits] a repaired element was still invalid"), {CountLogField(QStringLiteral("keys"), qint64(object->size()))});
  return std::nullopt;
}

} // namespace

std::optional<std::string_view> BlockDecoder::balanced(std::string_view text, char open, char close) {
  auto found = firstBalanced(text, open, close);
  // An address is stored, not an offset, so a block cut from the same text at another length is
  // still recognised by where it starts.
  if (const size_t start = text.find(open); !found && start != std::string_view::npos) unclosed_.insert(text.data() + start);
  return found;
}

bool BlockDecoder::neverCloses(std::string_view block) const {
  // JSON's strings and escapes are what the balanced scan skips, so an object or array whose
  // opening the scan never balanced cannot be whole. With debug lines on, the parse runs anyway
  // for the place where it failed.
  return !block.empty() && unclosed_.contains(block.data()) && !logWrites(LogLevel::debug);
}

const BlockDecoder::Decoded& BlockDecoder::decoded(std::string_view block) {
  // The entry stays when decoding fails, so a bad block is not decoded twice here. std::map does
  // not move its entries when others are added, which lets readMapEdits hold a pointer to the
  // first object through its later steps.
  const auto [entry, added] = json_.try_emplace(Span{block.data(), block.size()});
  if (added) entry->second.value = decodeEditJson(block, &entry->second.failure);
  return entry->second;
}

const std::optional<nlohmann::ordered_json>& BlockDecoder::json(std::string_view block) { return decoded(block).value; }

std::optional<MapEdits> BlockDecoder::edits(std::string_view block) {
  block = trimmedJsonText(block);
  // Prose behind the last bracket is cut before the span is formed: {"mapEdits":[]} done. becomes
  // {"mapEdits":[]}, the span json() would have stored for that object. Without a closing bracket
  // the block stays as it is.
  if (const size_t last = block.find_last_of("}]"); last != std::string_view::npos) block = block.substr(0, last + 1);
  const Span span{block.data(), block.size()};
  // A stored none is an answer too, which keeps a failed block from being read and logged again.
  if (const auto known = edits_.find(span); known != edits_.end()) return known->second;
  if (neverCloses(block)) return edits_[span] = std::nullopt;
  // Only blocks a step asked to keep are kept whole; the others are read and let go.
  std::optional<Decoded> own;
  const Decoded* found = nullptr;
  if (const auto kept = json_.find(span); kept != json_.end()) {
    found = &kept->second;
  } else {
    own.emplace();
    own->value = decodeEditJson(block, &own->failure);
    found = &*own;
  }
  return edits_[span] = editsOfDecoded(block, *found);
}

std::optional<MapEdits> decodeMapEditsBlock(std::string_view block) { return BlockDecoder().edits(block); }

std::optional<MapEdits> BlockDecoder::editsOfDecoded(std::string_view block, const Decoded& found) {
  const auto& decoded = found.value;
  if (!decoded) {
    logUndecoded(block, found.failure);
    return std::nullopt;
  }
  if (!decoded->is_object()) {
    logUndecoded(block, kNotAnObject);
    return std::nullopt;
  }
  const auto list = decoded->find("mapEdits");
  if (list == decoded->end() || !list->is_array()) {
    Log::debug(QStringLiteral("[edits] block has no mapEdits key"));
    return std::nullopt;
  }
  MapEdits edits;
  ElementLogBudget log;
  for (const Json& element : *list) {
    // Elements that are not objects, like incomplete edits, get no line of their own but count in
    // the warning below: a list of 5 with one string, one refused and one incomplete edit reports
    // 3 of 5.
    if (!element.is_object()) continue;
    MapEditRefusal refusal;
    if (auto edit = tryParseMapEdit(element, refusal)) {
      if (edit->isComplete()) edits.append(std::move(*edit));
    } else if (log.admits(LogLevel::debug)) {
      Log::debug(QStringLiteral("[edits] skipped an edit that did not parse"), {ErrorLogField(QStringLiteral("err"), refusalError(refusal.message()))});
    }
  }
  if (qsizetype(list->size()) > edits.size())
    Log::warn(QStringLiteral("[edits] some proposed edits were not valid"),
              {CountLogField(QStringLiteral("dropped"), qint64(list->size()) - edits.size()),
               CountLogField(QStringLiteral("of"), qint64(list->size()))});
  // An empty list counts as none, so that the caller's next step gets its turn.
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

std::optional<MapEdits> readMapEditsStandard(const QString& text, const std::string& bytes, BlockDecoder& blocks) {
  // Most replies hold no reasoning: then the text is only trimmed, and the blocks found in it
  // are the same as the other steps' (the decoder knows them by place).
  std::string stripped;
  // reply is a view, so stripped is declared outside the branches to live as long as the steps
  // below read from it.
  std::string_view reply = bytes;
  if (text.contains(u"think>", Qt::CaseInsensitive)) {
    stripped = stripReasoningTags(text).toStdString();
    reply = stripped;
  } else if (endsInWideSpace(text)) {
    stripped = text.trimmed().toStdString();
    reply = stripped;
  } else {
    reply = trimmedJsonText(bytes);
  }
  if (auto edits = readFences(reply, blocks)) return edits;
  if (auto edits = readEnclosingObjects(reply, blocks)) return edits;
  return blocks.edits(reply);
}

std::optional<MapEdits> scanMapEditElements(std::string_view text) {
  const size_t key = text.find(kEditsKey);
  // Without the key the first bracket of the text is taken; with it, brackets in front of the key
  // are ignored.
  const size_t open = text.find('[', key == std::string_view::npos ? 0 : key + kEditsKey.size());
  if (open == std::string_view::npos) return std::nullopt;
  MapEdits edits;
  ElementLogBudget log;
  // Nesting inside the list, whose own bracket lies before the start of the scan. For
  // [{"a":[1]},{"b" it goes 1, 2, 1, 0, which hands over the first element, then stays at 1 until
  // the text ends, so the cut one is dropped.
  int depth = 0;
  size_t objectStart = std::string_view::npos;
  scanOutsideStrings(text, open + 1, [&](size_t i, char c) {
    if (c == '{' || c == '[') {
      // An array directly in the list raises the depth without setting objectStart, so it is
      // passed over with the objects inside it.
      if (depth == 0 && c == '{') objectStart = i;
      ++depth;
    } else if (c == '}' || c == ']') {
      // The list ends at its own closing bracket; a stray brace between elements is skipped.
      if (depth == 0) return c != ']';
      if (--depth == 0 && objectStart != std::string_view::npos) {
        if (auto edit = elementEdit(text.substr(objectStart, i - objectStart + 1), log)) edits.append(std::move(*edit));
        // Without the reset, a bare array after this element would return to depth 0 with the old
        // start and yield a block spanning both.
        objectStart = std::string_view::npos;
      }
    }
    return true;
  });
  if (edits.isEmpty()) return std::nullopt;
  return edits;
}

} // namespace corvane
