#pragma once

#include "ai/map/edits/edit_json.h"
#include "ai/map/edits/map_edit.h"

#include <QString>

#include <map>
#include <set>
#include <optional>
#include <string_view>
#include <utility>

namespace corvane {

// The steps every reading of a map-edit reply shares. None of them throws; a result of none
// means nothing usable was found. Texts are UTF-8 unless they are QStrings.

// The candidate blocks of one reply, each decoded and read once however many steps of a reading
// try it, so a reply costs a few parses, not one per step. Blocks are views into texts that
// outlive the decoder and are told apart by where they lie.
class BlockDecoder {
 public:
  // firstBalanced of the text. When the first `open` never closes, no block that starts there can
  // decode, and the decoder remembers it: a later step's block from that place is not parsed again
  // (a reply cut short would be parsed to its end once more only to fail).
  std::optional<std::string_view> balanced(std::string_view text, char open, char close);
  // decodeEditJson of the block, kept for the next step that asks.
  const std::optional<nlohmann::ordered_json>& json(std::string_view block);
  // decodeMapEditsBlock of the block, logged the first time only.
  std::optional<MapEdits> edits(std::string_view block);

 private:
  using Span = std::pair<const char*, size_t>;
  struct Decoded {
    std::optional<nlohmann::ordered_json> value;
    EditJsonFailure failure;
  };
  const Decoded& decoded(std::string_view block);
  static std::optional<MapEdits> editsOfDecoded(std::string_view block, const Decoded& found);

  bool neverCloses(std::string_view block) const;

  std::map<Span, Decoded> json_;
  std::map<Span, std::optional<MapEdits>> edits_;
  // Places of an opening bracket or brace that the rest of its text never balances.
  std::set<const char*> unclosed_;
};

// One candidate block: its "mapEdits" array strictly parsed, incomplete and unreadable elements
// dropped (with a warning counting them); none when it does not decode, has no such array or
// keeps nothing.
std::optional<MapEdits> decodeMapEditsBlock(std::string_view block);

// Reasoning removed from `text` (whose UTF-8 form is `bytes`, the text `blocks` decodes in), then
// the json code fences (all of them, joined), else the objects that enclose a "mapEdits" key,
// else the whole text.
std::optional<MapEdits> readMapEditsStandard(const QString& text, const std::string& bytes, BlockDecoder& blocks);

// The complete objects of the first "mapEdits" array (or the first array of the text) up to its
// end or the end of the text, each decoded on its own, so a reply cut short keeps what came
// before the cut.
std::optional<MapEdits> scanMapEditElements(std::string_view text);

} // namespace corvane
