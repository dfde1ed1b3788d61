#include "analysis/runs/journal/run_change_summary.h"

#include "analysis/runs/journal/analysis_journal.h"
#include "analysis/runs/journal/run_events.h"

namespace corvane {

namespace {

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
  QString text() const { return QString::fromStdString(value_->get_ref<const std::string&>()); }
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
  QString text() const { return QString::fromUtf8(tape_->span(token())); }
  // The tape took only texts the compact reader reads, so this never reaches the library.
  JournalJson json() const { return readJournalJson(std::optional<QString>(QString::fromUtf8(tape_->json(token())))).value_or(JournalJson()); }

  std::optional<TapeView> member(const char* key) const { return find(key); }
  std::optional<TapeView> member(QByteArrayView key) const { return find(key); }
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
  template <class Key> std::optional<TapeView> find(Key key) const {
    for (qsizetype at = index_ + 1; at < token().next; at = (*tape_)[at].next)
      if (isNamed(tape_->key((*tape_)[at]), key)) return TapeView(*tape_, at);
    return std::nullopt;
  }
  static bool isNamed(QByteArrayView key, QByteArrayView name) { return key == name; }
  // Most keys differ from the fold's own member names in the first byte.
  static bool isNamed(QByteArrayView key, const char* name) {
    for (const char c : key)
      if (*name == 0 || c != *name++) return false;
    return *name == 0;
  }
  const CompactTape::Token& token() const { return (*tape_)[index_]; }
  CompactTape::Type type() const { return token().type; }

  const CompactTape* tape_;
  qsizetype index_;
};

std::string keyString(const std::string& key) { return key; }
std::string keyString(QByteArrayView key) { return std::string(key.data(), size_t(key.size())); }
QString keyText(const std::string& key) { return QString::fromStdString(key); }
QString keyText(QByteArrayView key) { return QString::fromUtf8(key); }

template <class View, class Key> std::optional<QString> textMember(const View& object, const Key& key) {
  if (!object.isObject()) return std::nullopt;
  const auto found = object.member(key);
  if (!found || !found->isString()) return std::nullopt;
  return found->text();
}

template <class View, class Key> bool hasTextMember(const View& object, const Key& key) {
  const auto found = object.member(key);
  return found && found->isString();
}

// The texts of a list into `texts`; nothing when it is no list.
template <class View> void insertTexts(QSet<QString>& texts, const std::optional<View>& list) {
  if (!list || !list->isArray()) return;
  list->forEachEntry([&](const View& entry) {
    if (entry.isString()) texts.insert(entry.text());
  });
}

template <class View> void foldAdded(RunChangeSummary& summary, const View& payload) {
  const auto nodes = payload.member("nodes");
  const auto flag = payload.member("stackOwned");
  const bool stackOwned = flag && flag->isTrue();
  if (nodes && nodes->isArray()) {
    nodes->forEachEntry([&](const View& entry) {
      const auto id = textMember(entry, "id");
      const auto key = textMember(entry, "key");
      if (!id || !key) return;
      if (stackOwned)
        summary.stackOwnedNodes.insert(*id);
      else
        summary.addedNodes.insert(*id, {*id, *key, textMember(entry, "hash")});
    });
  }
  if (!stackOwned) insertTexts(summary.addedEdges, payload.member("edges"));
}

template <class View> void foldUpdated(RunChangeSummary& summary, const View& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto before = payload.member("before");
  if (!nodeId || !hasTextMember(payload, "key") || !before || !before->isObject()) return;
  UpdatedNodeRecord& entry = summary.updatedNodes[*nodeId];
  before->forEachMember([&](const auto& key, const View& value) {
    std::string field = keyString(key);
    if (!entry.before.contains(field)) entry.before[std::move(field)] = value.json();
  });
  if (const auto after = payload.member("after"); after && after->isObject()) {
    if (const auto hash = textMember(*after, "hash")) entry.afterHash = hash;
    if (const auto style = textMember(*after, "style")) entry.afterStyle = style;
  }
  insertTexts(summary.contributionIds, payload.member("contributions"));
}

template <class View> void foldMoved(RunChangeSummary& summary, const View& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto to = textMember(payload, "to");
  const auto from = payload.member("from");
  if (!nodeId || !to || !from || !(from->isString() || from->isNull())) return;
  const auto earlier = summary.movedNodes.constFind(*nodeId);
  const std::optional<QString> first = earlier != summary.movedNodes.constEnd() ? earlier->from : textMember(payload, "from");
  summary.movedNodes.insert(*nodeId, {first, *to});
}

template <class View> void foldReanalysis(RunChangeSummary& summary, const View& payload) {
  const auto everything = payload.member("everything");
  ReanalysisRecord reanalysis{{}, everything && everything->isTrue()};
  insertTexts(reanalysis.basedOn, payload.member("basedOn"));
  summary.reanalysis = std::move(reanalysis);
}

template <class View> void foldMarked(RunChangeSummary& summary, const View& payload) {
  const auto nodeId = textMember(payload, "nodeId");
  const auto set = payload.member("set");
  if (!nodeId || !set || !set->isObject()) return;
  const auto before = payload.member("before");
  QHash<QString, MarkedAttributeRecord>& marks = summary.markedNodes[*nodeId];
  set->forEachMember([&](const auto& key, const View& value) {
    if (!value.isString() && !value.isNull()) return;
    const QString attribute = keyText(key);
    const std::optional<QString> newValue = value.isString() ? std::optional<QString>(value.text()) : std::nullopt;
    const auto earlier = marks.constFind(attribute);
    const std::optional<QString> first =
        earlier != marks.constEnd() ? earlier->before : (before && before->isObject() ? textMember(*before, key) : std::nullopt);
    marks.insert(attribute, {first, newValue});
  });
}

template <class View> using Fold = void (*)(RunChangeSummary&, const View&);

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
  RunChangeSummary summary;
  for (const AnalysisRunEvent& event : events) summary.fold(event);
  return summary;
}

void RunChangeSummary::fold(const AnalysisRunEvent& event) {
  if (!event.payload.is_object()) return;
  if (const auto fold = foldOf<JsonView>(event.kind)) fold(*this, JsonView(event.payload));
}

void RunChangeSummary::foldStored(std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload, CompactTape& tape) {
  if (!kind) return;
  const auto fold = foldOf<TapeView>(*kind);
  if (!fold) return;
  if (payload && tape.read(*payload) && tape[0].type == CompactTape::Type::object) {
    fold(*this, TapeView(tape, 0));
    return;
  }
  const std::optional<QString> text = payload ? std::optional<QString>(QString::fromUtf8(*payload)) : std::nullopt;
  foldOf<JsonView>(*kind)(*this, JsonView(decodeJsonMap(text)));
}

RunChangeSummary readRunChangeSummary(AnalysisJournal& journal, const QString& runId) {
  RunChangeSummary summary;
  CompactTape tape;
  journal.forEachEventPayload(runId, [&](std::optional<QByteArrayView> kind, std::optional<QByteArrayView> payload) {
    summary.foldStored(kind, payload, tape);
  });
  return summary;
}

} // namespace corvane
