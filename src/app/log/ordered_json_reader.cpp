/*
 * Builds an ordered JSON tree from the events of the library's SAX parser. The parser calls
 * OrderedBuilder in text order: key() picks the member that the next value fills, placed() stores
 * that value, and open() and close() keep the stack of unfinished containers. Both entry points
 * run the same builder; one lets it throw, the other has it record the failure and stop.
 */
#include "app/log/ordered_json_reader.h"

#include <limits>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace corvane {

namespace {

using Json = nlohmann::ordered_json;
using Members = Json::object_t::Container;

// Objects up to this size find a repeated key by a scan; larger ones keep an index of their keys.
constexpr size_t kScannedMembers = 16;

// An array or object still being filled. The pointer leads into the tree itself and stays valid
// because the parent gains no further element until this container is closed. The index stays
// empty for arrays and small objects.
struct OpenValue {
  Json* value;
  std::unordered_map<std::string, size_t> index;
};

class OrderedBuilder {
 public:
  OrderedBuilder(bool throwing, size_t maxDepth) : throwing_(throwing), maxDepth_(maxDepth) {}

  bool null() { return place(nullptr); }
  bool boolean(bool value) { return place(value); }
  bool number_integer(Json::number_integer_t value) { return place(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return place(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return place(value); }
  bool string(std::string& value) { return place(std::move(value)); }
  bool binary(Json::binary_t& value) { return place(Json::binary(std::move(value))); }
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // Going to the underlying vector avoids the ordered map's own insertion, which searches
  // linearly. For a repeated key the existing member is reused: {"a":1,"b":2,"a":3} ends as a = 3,
  // b = 2.
  bool key(std::string& key) {
    OpenValue& object = open_.back();
    auto& members = static_cast<Members&>(object.value->get_ref<Json::object_t&>());
    if (const auto found = positionOf(object, members, key)) {
      slot_ = &members[*found].second;
      return true;
    }
    // Has to come before the append: the key is moved from there, and the size is still the new
    // member's position.
    if (!object.index.empty()) object.index.emplace(key, members.size());
    members.emplace_back(std::move(key), nullptr);
    // Taken after the append, which may have moved the whole vector.
    slot_ = &members.back().second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    if (!throwing_) {
      failure_.offset = position;
      return false;
    }
    // The library reports its parse failures and over-long numbers as these two types.
    if ((error.id / 100) % 100 == 4) throw static_cast<const Json::out_of_range&>(error);
    // A throw copies the static type, so the cast is what lets callers catch the concrete class.
    // An id of 406 gives 4 above, while 101 gives 1 and ends here.
    throw static_cast<const Json::parse_error&>(error);
  }

  Json take() { return std::move(root_); }
  const OrderedJsonFailure& failure() const { return failure_; }

 private:
  static std::optional<size_t> positionOf(OpenValue& object, const Members& members, const std::string& key) {
    if (members.size() < kScannedMembers) {
      for (size_t i = 0; i < members.size(); ++i)
        if (members[i].first == key) return i;
      return std::nullopt;
    }
    // Built once, when a key is looked up in an object that already has 16 members; key() then
    // adds each new one. An empty index therefore means "not built yet".
    if (object.index.empty())
      for (size_t i = 0; i < members.size(); ++i) object.index.emplace(members[i].first, i);
    const auto found = object.index.find(key);
    return found == object.index.end() ? std::nullopt : std::optional<size_t>(found->second);
  }

  Json* placed(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back().value;
    if (parent.is_array()) {
      parent.push_back(std::move(value));
      return &parent.back();
    }
    *slot_ = std::move(value);
    // A nested object overwrites this pointer with its own members. That does no harm, because the
    // parent's next value is preceded by another key() call.
    return slot_;
  }

  bool place(Json value) {
    placed(std::move(value));
    return true;
  }

  bool open(Json container) {
    // Counts the containers already open, so a limit of 2 accepts [[1]] and refuses [[[1]]].
    // Returning false makes the parser stop at once.
    if (open_.size() >= maxDepth_) {
      failure_.tooDeep = true;
      return false;
    }
    // The container is stored before it is pushed, since placed() takes the top of the stack as
    // the parent.
    open_.push_back({placed(std::move(container)), {}});
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  bool throwing_;
  size_t maxDepth_;
  OrderedJsonFailure failure_;
  Json root_;
  std::vector<OpenValue> open_;
  Json* slot_ = nullptr;
};

} // namespace

Json parseOrderedJson(std::string_view text) {
  OrderedBuilder builder(true, std::numeric_limits<size_t>::max());
  // The result can be ignored because a parse error leaves as an exception and the depth limit is
  // out of reach.
  Json::sax_parse(text, &builder);
  return builder.take();
}

std::optional<Json> tryParseOrderedJson(std::string_view text, OrderedJsonFailure* failure, size_t maxDepth) {
  OrderedBuilder builder(false, maxDepth);
  if (Json::sax_parse(text, &builder)) return builder.take();
  // Written on failure only; after a success the caller's struct is left as it was.
  if (failure) *failure = builder.failure();
  return std::nullopt;
}

} // namespace corvane
