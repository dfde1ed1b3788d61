/*
 * Parses the JSON text into a tree and walks that tree into the shared assembly. The parser
 * subclass applies its limits while the tree is built, lookup helpers turn missing or mistyped
 * values into null, empty or none, and the reader goes from each sheet to its topics and then its
 * relations. A topic is appended before its children are read, and its summaries and boundaries
 * follow the children because they refer to them. The assembly holds the id translation used
 * across the sheets and yields the document at the end.
 */
#include "interchange/xmind/xmind_json_content.h"

#include "app/log/errors.h"
#include "interchange/xmind/xmind_assembly.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include <initializer_list>
#include <limits>

namespace corvane {

namespace {

// The plain json type: its objects are hashed maps, where the ordered alias searches linearly.
using json = nlohmann::json;
using Kind = XmindAssembly::Kind;

[[noreturn]] void failNumber(const std::string& text) {
  throw FormatException(QStringLiteral("The number %1 in content.json does not fit in 64 bits").arg(QString::fromStdString(text)));
}

// The one pass over the text: it builds the document as the library's own parser does, and
// refuses nesting deeper than the reader could walk and integers that only a lossy conversion
// could hold the moment it meets them.
class CheckedDomParser : public nlohmann::detail::json_sax_dom_parser<json> {
  using Base = nlohmann::detail::json_sax_dom_parser<json>;

 public:
  explicit CheckedDomParser(json& result) : Base(result) {}

  // The library's lexer hands over an integer that fits neither 64-bit type as a float. Its source
  // text then has no point or exponent: 18446744073709551616 is refused here, while 1.5 and 2e3
  // pass on to the base. 18446744073709551615 still fits unsigned and does not come this way.
  bool number_float(number_float_t value, const string_t& text) {
    if (text.find_first_of(".eE") == std::string::npos) failNumber(text);
    return Base::number_float(value, text);
  }
  bool start_object(std::size_t length) {
    enter();
    return Base::start_object(length);
  }
  // Undoes the step of enter(), so the counter holds the containers open now, not those seen so
  // far: [[],[]] reaches 2, not 3.
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t length) {
    enter();
    return Base::start_array(length);
  }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  // Throwing here ends the parse at the first error and gives callers a FormatException instead of
  // the library's own exception type.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    throw FormatException(QString::fromUtf8(error.what()));
  }

 private:
  void enter() {
    // The counter rises before the test, so exactly 2048 open levels pass and the 2049th throws.
    if (++depth_ > maxJsonNesting) {
      throw FormatException(QStringLiteral("content.json nests more than %1 levels deep").arg(maxJsonNesting));
    }
  }
  int depth_ = 0;
};

const json& emptyList() {
  // Static, because listAt returns a reference that range loops iterate; a local array would be
  // gone by then.
  static const json list = json::array();
  return list;
}

// The pointer refers into the tree and is good while the tree stays unchanged. A key that holds a
// JSON null gives a pointer to that null, not nullptr, so callers still have to test the type.
const json* member(const json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

const json* objectAt(const json& object, const char* key) {
  const json* value = member(object, key);
  return value != nullptr && value->is_object() ? value : nullptr;
}

const json& listAt(const json& object, const char* key) {
  const json* value = member(object, key);
  return value != nullptr && value->is_array() ? *value : emptyList();
}

// Keys are tried in the given order and a value that is not a string is passed over: {"end1": 5,
// "end1Id": "a"} gives "a". An empty string counts as found and ends the search.
std::optional<QString> firstStringValue(const json& object, std::initializer_list<const char*> keys) {
  for (const char* key : keys) {
    const json* value = member(object, key);
    if (value != nullptr && value->is_string()) return QString::fromStdString(value->get_ref<const std::string&>());
  }
  return std::nullopt;
}

QString stringOr(const json& object, const char* key) { return firstStringValue(object, {key}).value_or(QString()); }

std::optional<qint64> wholeNumber(const json& value) {
  // Unsigned comes first because is_number_integer is true for unsigned values too, and reading
  // 9223372036854775808 as signed there would wrap to a negative number.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) failNumber(std::to_string(number));
    return static_cast<qint64>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // 2^63 itself is out of range; every double below it converts exactly.
    if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) failNumber(value.dump());
    // The cast drops the fraction toward zero: 2.9 gives 2 and -0.5 gives 0.
    return static_cast<qint64>(number);
  }
  if (value.is_string()) {
    const QString text = QString::fromStdString(value.get_ref<const std::string&>()).trimmed();
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (ok) return number;
    // A failed conversion means either no number or one too large. Digits alone, such as
    // "99999999999999999999", are an overflow and throw; "12px" falls through to none.
    static const QRegularExpression digits(QStringLiteral("^[+-]?\\d+$"));
    if (digits.match(text).hasMatch()) failNumber(text.toStdString());
  }
  return std::nullopt;
}

class JsonContentReader {
 public:
  explicit JsonContentReader(XmindAssembly& assembly) : assembly_(assembly) {}

  // Accepts a list of sheets, an object wrapping a non-empty list, or an object that is itself one
  // sheet. An empty "sheet" list does not stop the search, so "sheets" or a root topic beside it
  // is still used.
  void readSheets(const json& content) {
    if (content.is_array()) return readSheetList(content);
    if (!content.is_object()) return;
    for (const char* key : {"sheet", "sheets"}) {
      if (const json& list = listAt(content, key); !list.empty()) return readSheetList(list);
    }
    if (content.contains("rootTopic") || content.contains("topic")) readSheet(content, 0);
  }

 private:
  void readSheetList(const json& sheets) {
    // The position is the index in the list, so a skipped entry leaves a gap: when the second of
    // three sheets has no root, the others get 0 and 2.
    for (std::size_t j = 0; j < sheets.size(); ++j) readSheet(sheets[j], static_cast<qint64>(j));
  }

  void readSheet(const json& sheet, qint64 position) {
    if (!sheet.is_object()) return;
    const json* root = nullptr;
    for (const char* key : {"rootTopic", "topic", "root"}) {
      if ((root = objectAt(sheet, key)) != nullptr) break;
    }
    if (root == nullptr) return;
    // Taken only once a root is found, so a skipped sheet does not use up the translation that a
    // later sheet with the same XMind id should get.
    const QString sheetId = assembly_.recordId(Kind::sheet, stringOr(sheet, "id"));
    const QString rootId = readTopic(*root, sheetId, std::nullopt, NodeType::normal, 0);
    for (const char* key : {"relationships", "associations"}) {
      for (const json& relation : listAt(sheet, key)) readRelation(relation, sheetId);
    }
    assembly_.appendSheet(sheetId, rootId, stringOr(*root, "title"), stringOr(sheet, "title"), position);
  }

  void readRelation(const json& relation, const QString& sheetId) {
    if (!relation.is_object()) return;
    const auto source = firstStringValue(relation, {"end1", "end1Id", "sourceId", "source"});
    const auto target = firstStringValue(relation, {"end2", "end2Id", "targetId", "target"});
    if (!source || !target) return;
    const QString id = assembly_.recordId(Kind::relation, stringOr(relation, "id"));
    // translate enters an id it has not seen, so an end may name a topic of a later sheet: that
    // topic's recordId then returns the same new id.
    assembly_.appendRelation(id, sheetId, assembly_.translate(*source), assembly_.translate(*target),
                             firstStringValue(relation, {"title", "label"}).value_or(QString()));
  }

  QString readTopic(const json& topic, const QString& sheetId, const std::optional<QString>& parentId,
                    NodeType nodeType, int depth) {
    // Checked before anything is read, which also bounds the recursion of this method.
    XmindAssembly::checkTopicDepth(depth);
    // Children get this new id as their parent, not the XMind id, so those of a second topic with
    // a repeated id stay under that topic.
    const QString id = assembly_.recordId(Kind::topic, stringOr(topic, "id"));
    const json* timestamp = member(topic, "timestamp");
    MapNode node = assembly_.newNode(id, sheetId, parentId, nodeType, timestamp ? wholeNumber(*timestamp) : std::nullopt);
    node.text = stringOr(topic, "title").trimmed();
    node.localisedStyleRef = firstStringValue(topic, {"styleId", "style-id"});
    if (const auto link = firstStringValue(topic, {"href", "link", "xlink:href"})) {
      node.link = XmindAssembly::importedLink(*link);
    }
    if (const json* notes = member(topic, "notes")) node.noteHtml = readNotes(*notes);
    node.imageRef = readImage(topic);
    for (const json& marker : listAt(topic, "markers")) {
      const auto markerId = marker.is_string() ? std::optional(QString::fromStdString(marker.get_ref<const std::string&>()))
                                               : firstStringValue(marker, {"markerId", "marker-id", "id"});
      if (markerId) XmindAssembly::appendIcons(node.icons, *markerId);
    }
    for (const json& label : listAt(topic, "labels")) {
      const auto text = label.is_string() ? std::optional(QString::fromStdString(label.get_ref<const std::string&>()))
                                          : firstStringValue(label, {"text", "title", "label"});
      if (text && !text->trimmed().isEmpty()) node.tags.append(text->trimmed());
    }
    // Appended before the recursion, so a parent precedes its children in the node list. The node
    // is moved away here; the steps below need just its id.
    assembly_.appendNode(std::move(node));

    // The ids as the content writes them. Ranges of this topic's summaries and boundaries count
    // positions in this list, so detached and summary topics stay out of it.
    QStringList attached;
    if (const json* children = objectAt(topic, "children")) {
      for (const json& child : listAt(*children, "attached")) {
        if (!child.is_object()) continue;
        if (const json* childId = member(child, "id"); childId && childId->is_string()) {
          attached.append(QString::fromStdString(childId->get_ref<const std::string&>()));
        }
        readTopic(child, sheetId, id, NodeType::normal, depth + 1);
      }
      // Detached topics become ordinary children: the model has no free-standing topics.
      for (const json& child : listAt(*children, "detached")) {
        if (child.is_object()) readTopic(child, sheetId, id, NodeType::normal, depth + 1);
      }
      for (const json& child : listAt(*children, "summary")) {
        if (child.is_object()) readTopic(child, sheetId, id, NodeType::summary, depth + 1);
      }
    }
    // Runs after the children because isKnown holds only once an id has been entered, and reading
    // the "summary" children enters theirs. Done earlier, this loop would drop a summary whose
    // topic had not been read yet.
    for (const json& summary : listAt(topic, "summaries")) {
      const auto target = firstStringValue(summary, {"topicId", "topic-id"});
      if (!target || !assembly_.isKnown(*target)) continue;
      const json* range = member(summary, "range");
      assembly_.applySummary(assembly_.translateKnown(*target), range ? readRange(*range, attached) : QStringList());
    }
    for (const json& boundary : listAt(topic, "boundaries")) {
      if (!boundary.is_object()) continue;
      const json* range = member(boundary, "range");
      // A missing range leaves a summary without effect, but a boundary is still handed on, with
      // an empty member list.
      assembly_.appendBoundary(assembly_.recordId(Kind::boundary, stringOr(boundary, "id")), sheetId,
                               range ? readRange(*range, attached) : QStringList(), stringOr(boundary, "title"));
    }
    return id;
  }

  QStringList readRange(const json& range, const QStringList& attached) const {
    QStringList members;
    if (range.is_string()) {
      members = xmindRangeMembers(QString::fromStdString(range.get_ref<const std::string&>()), attached);
    } else {
      std::optional<qint64> first;
      std::optional<qint64> last;
      if (range.is_array() && range.size() >= 2) {
        first = wholeNumber(range[0]);
        last = wholeNumber(range[1]);
      } else if (range.is_object()) {
        if (const json* start = member(range, "start")) first = wholeNumber(*start);
        if (const json* end = member(range, "end")) last = wholeNumber(*end);
      }
      if (!first || !last) return {};
      // Bounds are clamped to the list. With four attached ids, 1 to 9 gives positions 1, 2 and 3;
      // -2 to 1 gives 0 and 1; 3 to 1 gives just 3; 7 to 9 gives none, as does an empty list,
      // whose upper bound is -1.
      const qint64 from = std::max<qint64>(*first, 0);
      const qint64 to = std::min<qint64>(std::max(*last, from), attached.size() - 1);
      for (qint64 i = from; i <= to; ++i) members.append(attached[i]);
    }
    for (QString& member : members) member = assembly_.translateKnown(member);
    return members;
  }

  static std::optional<QString> readNotes(const json& notes) {
    if (notes.is_string()) return QString::fromStdString(notes.get_ref<const std::string&>());
    if (!notes.is_object()) return std::nullopt;
    const struct {
      const char* key;
      bool escape;
    } parts[] = {{"plain", true}, {"html", false}, {"markdown", true}};
    // The first part with text that is not blank wins, so a blank "plain" gives way to "html". The
    // result is note markup, hence plain and markdown text is escaped while html is returned as
    // written.
    for (const auto& part : parts) {
      const json* object = objectAt(notes, part.key);
      if (object == nullptr) continue;
      const auto text = firstStringValue(*object, {"content", "text"});
      if (text && !text->trimmed().isEmpty()) return part.escape ? XmindAssembly::plainNote(*text) : *text;
    }
    return firstStringValue(notes, {"content", "text"});
  }

  static std::optional<QString> readImage(const json& topic) {
    // An "image" object settles the matter: when it has no usable source the topic gets no image,
    // and "imageRef" is not tried.
    if (const json* image = objectAt(topic, "image")) {
      const auto src = firstStringValue(*image, {"src", "source"});
      return src ? XmindAssembly::importedImage(*src) : std::nullopt;
    }
    const auto ref = firstStringValue(topic, {"imageRef"});
    return ref ? XmindAssembly::importedImage(*ref) : std::nullopt;
  }

  XmindAssembly& assembly_;
};

} // namespace

MapDocument readXmindJsonContent(const QByteArray& contentBytes, const QString& fileName, const QString& mapId,
                                 const QList<NamedStyle>& namedStyles, const QDateTime& importTime,
                                 const MapDisplayOptions& displayOptions) {
  const auto* begin = reinterpret_cast<const std::uint8_t*>(contentBytes.constData());
  const auto* end = begin + contentBytes.size();
  json content;
  CheckedDomParser parser(content);
  // sax_parse is a template on the parser's type, which is how the methods of CheckedDomParser
  // hide those of the base; through a base pointer the checks would be bypassed. The result needs
  // no test because parse_error throws.
  json::sax_parse(begin, end, &parser);
  XmindAssembly assembly(mapId, importTime);
  JsonContentReader(assembly).readSheets(content);
  return assembly.finish(fileName, namedStyles, displayOptions);
}

} // namespace corvane
