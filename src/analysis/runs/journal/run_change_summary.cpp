#include "analysis/runs/journal/run_change_summary.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"
#include "analysis/runs/journal/utf8_table.h"

#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace corvane {

namespace {

// The summary's texts are QStrings, decoded from UTF-8 where bytes that are no UTF-8 become
// replacement characters; what the fold keeps by its bytes is kept by the bytes of that decoded
// text, so two ids are one exactly when their texts are. The tape takes only well-formed UTF-8,
// whose bytes are already those; a JSON value's may be anything.
std::string decodedUtf8(const std::string& bytes) {
  for (const char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) return QString::fromStdString(bytes).toStdString();
  return bytes;
}

std::string_view utf8Of(QByteArrayView bytes) { return {bytes.data(), size_t(bytes.size())}; }
std::string utf8Of(const std::string& bytes) { return decodedUtf8(bytes); }
QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
std::optional<QString> optionalTextOf(const std::optional<std::string>& utf8) {
  return utf8 ? std::optional<QString>(textOf(std::string_view(*utf8))) : std::nullopt;
}

// The fold reads payloads through one of two views of the same value, so it is written once:
// a JSON value, or the tokens of a compact text (the journal's own form, read without building
// the value).
class JsonView {
 public:
  explicit JsonView(const JournalJson& value) : value_(&value) {}

  bool isObject() const { return value_->is_object(); }
  bool isArray() const { return value_->is_array(); }
  bool isString() const { return value_->is_string(); }
  bool isNull() const { return value_->is_null(); }
  bool isTrue() const { return value_->is_boolean() && value_->get<bool>(); }
  // The text's bytes as the summary keeps them.
  std::string utf8() const { return decodedUtf8(value_->get_ref<const std::string&>()); }
  JournalJson json() const { return *value_; }

  template <class Key> std::optional<JsonView> member(const Key& key) const {
    const auto found = value_->find(key);
    if (found == value_->end()) return std::nullopt;
    return JsonView(*found);
  }
  template <class F> void forEachEntry(F&& onEntry) const {
    for (const JournalJson& entry : *value_) onEntry(JsonView(entry));
  }
  // `onMember(key, value)`, the key as the UTF-8 text of the JSON library.
  template <class F> void forEachMember(F&& onMember) const {
    for (const auto& [key, value] : value_->items()) onMember(key, JsonView(value));
  }

 private:
  const JournalJson* value_;
};

class TapeView {
 public:
  TapeView(const CompactTape& tape, qsizetype index) : tape_(&tape), index_(index) {}

  bool isObject() const { return type() == CompactTape::Type::object; }
  bool isArray() const { return type() == CompactTape::Type::array; }
  bool isString() const { return type() == CompactTape::Type::string; }
  bool isNull() const { return type() == CompactTape::Type::null; }
  bool isTrue() const { return type() == CompactTape::Type::trueValue; }
  std::string_view utf8() const { return utf8Of(tape_->span(token())); }
  // The tape took only texts the compact reader reads, so this never reaches the library.
  JournalJson json() const { return readJournalJson(std::optional<QString>(QString::fromUtf8(tape_->json(token())))).value_or(JournalJson()); }

  // The fold's own member names, whose length is known here.
  template <size_t N> std::optional<TapeView> member(const char (&name)[N]) const {
    return find([&](QByteArrayView key) { return key.size() == qsizetype(N - 1) && std::memcmp(key.data(), name, N - 1) == 0; });
  }
  std::optional<TapeView> member(QByteArrayView name) const {
    return find([&](QByteArrayView key) { return key == name; });
  }
  template <class F> void forEachEntry(F&& onEntry) const {
    for (qsizetype at = index_ + 1; at < token().next; at = (*tape_)[at].next) onEntry(TapeView(*tape_, at));
  }
  template <class F> void forEachMember(F&& onMember) const {
    for (qsizetype at = index_ + 1; at < token().next; at = (*tape_)[at].next) {
      const QByteArrayView key = tape_->key((*tape_)[at]);
      onMember(key, TapeView(*tape_, at));
    }
  }

 private:
  template <class IsNamed> std::optional<TapeView> find(IsNamed isNamed) const {
    for (qsizetype at = index_ + 1; at < token().next; at = (*tape_)[at].next)
      if (isNamed(tape_->key((*tape_)[at]))) return TapeView(*tape_, at);
    return std::nullopt;
  }
  const CompactTape::Token& token() const { return (*tape_)[index_]; }
  CompactTape::Type type() const { return token().type; }

  const CompactTape* tape_;
  qsizetype index_;
};

std::string keyString(const std::string& key) { return key; }
std::string keyString(QByteArrayView key) { return std::string(key.data(), size_t(key.size())); }

template <class View> using Utf8 = decltype(std::declval<const View&>().utf8());

template <class View, class Key> std::optional<Utf8<View>> textMember(const View& object, const Key& key) {
  if (!object.isObject()) return std::nullopt;
  const auto found = object.member(key);
  if (!found || !found->isString()) return std::nullopt;
  return found->utf8();
}

template <class View, class Key> bool hasTextMember(const View& object, const Key& key) {
  const auto found = object.member(key);
  return found && found->isString();
}

template <class Text> void setText(std::optional<std::string>& to, const std::optional<Text>& text) {
  if (!text)
    to.reset();
  else if (to)
    to->assign(*text);  // in the text's own buffer when it fits
  else
    to.emplace(*text);
}

// Texts for a set, gathered as their bytes one after another and made texts only once, into a
// set sized for them all.
class GatheredTexts {
 public:
  void add(std::string_view utf8) {
    bytes_.append(utf8);
    ends_.push_back(bytes_.size());
  }
  QSet<QString> set() const {
    QSet<QString> texts;
    texts.reserve(qsizetype(ends_.size()));
    size_t begin = 0;
    for (const size_t end : ends_) {
      texts.insert(textOf(std::string_view(bytes_).substr(begin, end - begin)));
      begin = end;
    }
    return texts;
  }

 private:
  std::string bytes_;
  std::vector<size_t> ends_;
};

void addText(QSet<QString>& texts, std::string_view utf8) { texts.insert(textOf(utf8)); }
void addText(GatheredTexts& texts, std::string_view utf8) { texts.add(utf8); }

// The texts of a list into `texts`; nothing when it is no list.
template <class View, class Texts> void insertTexts(Texts& texts, const std::optional<View>& list) {
  if (!list || !list->isArray()) return;
  list->forEachEntry([&](const View& entry) {
    if (entry.isString()) addText(texts, entry.utf8());
  });
}

} // namespace

// The records of the summary with UTF-8 texts, keyed by the UTF-8 bytes of their ids. The lists
// the fold only adds to are gathered as bytes and become sets at the end.
struct RunChangeFold::Folded {
  struct Added {
    std::string key;
    std::optional<std::string> hash;
  };
  struct Updated {
    JournalJson before = JournalJson::object();
    std::optional<std::string> afterHash;
    std::optional<std::string> afterStyle;
  };
  struct Moved {
    std::optional<std::string> from;
    std::string to;
  };
  struct Marked {
    std::optional<std::string> before;
    std::optional<std::string> set;
  };

  Utf8Table<Added> addedNodes;
  GatheredTexts stackOwnedNodes;
  GatheredTexts addedEdges;
  Utf8Table<Updated> updatedNodes;
  GatheredTexts contributionIds;
  Utf8Table<Moved> movedNodes;
  Utf8Table<Utf8Table<Marked>> markedNodes;
  std::optional<ReanalysisRecord> reanalysis;
};

namespace {

using Folded = RunChangeFold::Folded;

template <class View> void foldAdded(Folded& folded, const View& payload) {
  const auto nodes = payload.member("nodes");
  const auto flag = payload.member("stackOwned");
  const bool stackOwned = flag && flag->isTrue();
  if (nodes && nodes->isArray()) {
    nodes->forEachEntry([&](const View& entry) {
      const auto id = textMember(entry, "id");
      const auto key = textMember(entry, "key");
      if (!id || !key) return;
      if (stackOwned) {
        folded.stackOwnedNodes.add(*id);
        return;
      }
      Folded::Added& added = folded.addedNodes[*id];
      added.key.assign(*key);
      setText(added.hash, textMember(entry, "hash"));
    });
  }
  if (!stackOwned) insertTexts(folded.addedEdges, payload.member("edges"));
}

template <class View> void foldUpdated(Folded& folded, const View& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto before = payload.member("before");
  if (!nodeId || !hasTextMember(payload, "key") || !before || !before->isObject()) return;
  Folded::Updated& entry = folded.updatedNodes[*nodeId];
  before->forEachMember([&](const auto& key, const View& value) {
    std::string field = keyString(key);
    if (!entry.before.contains(field)) entry.before[std::move(field)] = value.json();
  });
  if (const auto after = payload.member("after"); after && after->isObject()) {
    if (const auto hash = textMember(*after, "hash")) setText(entry.afterHash, hash);
    if (const auto style = textMember(*after, "style")) setText(entry.afterStyle, style);
  }
  insertTexts(folded.contributionIds, payload.member("contributions"));
}

template <class View> void foldMoved(Folded& folded, const View& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto to = textMember(payload, "to");
  const auto from = payload.member("from");
  if (!nodeId || !to || !from || !(from->isString() || from->isNull())) return;
  if (Folded::Moved* earlier = folded.movedNodes.find(*nodeId)) {
    earlier->to.assign(*to);  // the parent before the first move stays
    return;
  }
  Folded::Moved& moved = folded.movedNodes[*nodeId];
  setText(moved.from, textMember(payload, "from"));
  moved.to.assign(*to);
}

template <class View> void foldReanalysis(Folded& folded, const View& payload) {
  const auto everything = payload.member("everything");
  ReanalysisRecord reanalysis{{}, everything && everything->isTrue()};
  insertTexts(reanalysis.basedOn, payload.member("basedOn"));
  folded.reanalysis = std::move(reanalysis);
}

template <class View> void foldMarked(Folded& folded, const View& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto set = payload.member("set");
  if (!nodeId || !set || !set->isObject()) return;
  const auto before = payload.member("before");
  Utf8Table<Folded::Marked>& marks = folded.markedNodes[*nodeId];
  set->forEachMember([&](const auto& key, const View& value) {
    if (!value.isString() && !value.isNull()) return;
    const auto attribute = utf8Of(key);
    const std::optional<Utf8<View>> newValue = value.isString() ? std::optional<Utf8<View>>(value.utf8()) : std::nullopt;
    if (Folded::Marked* earlier = marks.find(attribute)) {
      setText(earlier->set, newValue);  // what was there before the first mark stays
      return;
    }
    Folded::Marked& mark = marks[attribute];
    if (before && before->isObject()) setText(mark.before, textMember(*before, key));
    setText(mark.set, newValue);
  });
}

template <class View> using Fold = void (*)(Folded&, const View&);

// The fold of an event kind; none for the kinds that change nothing.
bool isKind(const QString& kind, const QString& name) { return kind == name; }
// The kinds are ASCII, so their UTF-8 bytes are their characters.
bool isKind(QByteArrayView kind, const QString& name) {
  if (kind.size() != name.size()) return false;
  for (qsizetype i = 0; i < kind.size(); ++i)
    if (char16_t(kind[i]) != name[i].unicode()) return false;
  return true;
}

template <class View, class Kind> Fold<View> foldOf(const Kind& kind) {
  if (isKind(kind, run_event_kind::nodesAdded)) return foldAdded<View>;
  if (isKind(kind, run_event_kind::nodeUpdated)) return foldUpdated<View>;
  if (isKind(kind, run_event_kind::nodeMoved)) return foldMoved<View>;
  if (isKind(kind, run_event_kind::reanalysis)) return foldReanalysis<View>;
  if (isKind(kind, run_event_kind::marked)) return foldMarked<View>;
  return nullptr;
}

} // namespace

RunChangeSummary RunChangeSummary::fromEvents(const QList<AnalysisRunEvent>& events) {
  RunChangeFold fold;
  for (const AnalysisRunEvent& event : events) fold.fold(event);
  return std::move(fold).summary();
}

RunChangeFold::RunChangeFold() : folded_(std::make_unique<Folded>()) {}
RunChangeFold::~RunChangeFold() = default;

void RunChangeFold::fold(const AnalysisRunEvent& event) {
  if (!event.payload.is_object()) return;
  if (const auto fold = foldOf<JsonView>(event.kind)) fold(*folded_, JsonView(event.payload));
}

void RunChangeFold::foldStored(std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload) {
  if (!kind) return;
  const auto fold = foldOf<TapeView>(*kind);
  if (!fold) return;
  if (payload && tape_.read(*payload) && tape_[0].type == CompactTape::Type::object) {
    fold(*folded_, TapeView(tape_, 0));
    return;
  }
  const std::optional<QString> text = payload ? std::optional<QString>(QString::fromUtf8(*payload)) : std::nullopt;
  foldOf<JsonView>(*kind)(*folded_, JsonView(decodeJsonMap(text)));
}

namespace {

// A copy of the value from a fold still in use, the value itself from one that is done.
template <class T> decltype(auto) copyOrTake(T& value) {
  if constexpr (std::is_const_v<T>)
    return value;
  else
    return std::move(value);
}

template <class FoldedRef> RunChangeSummary summaryOf(FoldedRef& folded) {
  RunChangeSummary summary;
  summary.addedNodes.reserve(qsizetype(folded.addedNodes.size()));
  for (const auto& [id, added] : folded.addedNodes) {
    const QString nodeId = textOf(id);
    summary.addedNodes.insert(nodeId, {nodeId, textOf(added.key), optionalTextOf(added.hash)});
  }
  summary.stackOwnedNodes = folded.stackOwnedNodes.set();
  summary.addedEdges = folded.addedEdges.set();
  summary.updatedNodes.reserve(qsizetype(folded.updatedNodes.size()));
  for (auto& [id, updated] : folded.updatedNodes)
    summary.updatedNodes.insert(textOf(id), {copyOrTake(updated.before), optionalTextOf(updated.afterHash), optionalTextOf(updated.afterStyle)});
  summary.contributionIds = folded.contributionIds.set();
  summary.movedNodes.reserve(qsizetype(folded.movedNodes.size()));
  for (const auto& [id, moved] : folded.movedNodes) summary.movedNodes.insert(textOf(id), {optionalTextOf(moved.from), textOf(moved.to)});
  summary.markedNodes.reserve(qsizetype(folded.markedNodes.size()));
  for (const auto& [id, marks] : folded.markedNodes) {
    QHash<QString, MarkedAttributeRecord>& records = summary.markedNodes[textOf(id)];
    records.reserve(qsizetype(marks.size()));
    for (const auto& [attribute, mark] : marks) records.insert(textOf(attribute), {optionalTextOf(mark.before), optionalTextOf(mark.set)});
  }
  summary.reanalysis = copyOrTake(folded.reanalysis);
  return summary;
}

} // namespace

RunChangeSummary RunChangeFold::summary() const& { return summaryOf(std::as_const(*folded_)); }
RunChangeSummary RunChangeFold::summary() && { return summaryOf(*folded_); }

RunChangeSummary readRunChangeSummary(AnalysisJournal& journal, const QString& runId) {
  RunChangeFold fold;
  journal.forEachEventPayload(runId, [&](std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload) {
    fold.foldStored(kind, payload);
  });
  return std::move(fold).summary();
}

} // namespace corvane
