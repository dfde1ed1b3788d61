/*
 * Turns a list of proposed edits into commands for one sheet without running them. Nodes are first
 * given names and the branches to be deleted are collected; then the edits are taken in list
 * order, each either skipped or put into a plan, with previews for measuring and rows for
 * contributions. At the end the layout is worked out and the commands are built in the order they
 * have to run: expansions, planned edits, reserved attributes, nodes moved by resizing,
 * realignment. An applier serves one run, as its result is moved out.
 */
#include "ai/map/apply/map_edits_apply.h"

#include "ai/map/apply/edit_references.h"
#include "ai/map/apply/edit_vocabulary.h"
#include "ai/map/edits/map_edit_limits.h"
#include "app/log/errors.h"
#include "app/log/log.h"
#include "model/commands/add_child_node_command.h"
#include "model/commands/add_relation_command.h"
#include "model/commands/append_ai_detail_command.h"
#include "model/commands/append_ai_note_command.h"
#include "model/commands/command_batch.h"
#include "model/commands/delete_node_command.h"
#include "model/commands/realign_children_command.h"
#include "model/commands/rename_node_command.h"
#include "model/commands/resize_reflow.h"
#include "model/commands/set_node_details_command.h"
#include "model/commands/set_node_icons_command.h"
#include "model/commands/set_node_link_command.h"
#include "model/commands/set_node_note_command.h"
#include "model/commands/set_node_style_command.h"
#include "model/commands/set_node_tags_command.h"
#include "model/commands/toggle_collapse_command.h"
#include "model/commands/update_node_attributes_command.h"
#include "model/html_subset_text.h"
#include "model/node_links.h"
#include "model/unpositioned_placement.h"
#include "view/arxiv_abstract_url.h"
#include "view/canvas/analysis_marks.h"
#include "view/canvas/node_appearance.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

#include <array>

#include <deque>

namespace corvane {

// The ids that stay keep their order, and this set itself is not changed.
OrderedIdSet OrderedIdSet::without(const QSet<QString>& removed) const {
  OrderedIdSet kept;
  for (const QString& id : order_)
    if (!removed.contains(id)) kept.insert(id);
  return kept;
}

namespace {

// A random version-4 UUID. The ids only need to be unique, not secret: the process's seeded
// generator makes them without a system call each, which a batch of thousands would feel.
QString newId() {
  std::array<quint32, 4> words;
  QRandomGenerator::global()->fillRange(words.data(), words.size());
  QByteArray bytes(reinterpret_cast<const char*>(words.data()), 16);
  // The top four bits of byte 6 hold the version and the top two of byte 8 the variant, the rest
  // stays random: 0xA7 in byte 6 becomes 0x47, 0xC5 in byte 8 becomes 0x85.
  bytes[6] = char((bytes[6] & 0x0F) | 0x40);
  bytes[8] = char((bytes[8] & 0x3F) | 0x80);
  return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
}

void info(const char* message, const LogFields& fields = {}) { Log::write(QString::fromUtf8(message), fields); }

LogField actionField(MapEditAction action) { return EnumLogField(QStringLiteral("action"), action); }

// The first field of an edit whose value passes its limit, or none. A value over its limit
// refuses the edit: a cut text or list would be a change the model never proposed.
std::optional<QString> fieldOverLimit(const MapEdit& edit) {
  // An absent value is never over, and a value exactly at its limit passes. Sizes count UTF-16
  // units, so a character outside the basic plane counts twice.
  const auto longer = [](const std::optional<QString>& value, int limit) { return value && value->size() > limit; };
  // `text` has two limits: what becomes a node's own text is held to the node limit, notes,
  // details and the rest to the long one.
  const bool nodeText = edit.action == MapEditAction::addChild || edit.action == MapEditAction::renameNode;
  if (longer(edit.text, nodeText ? kMaxMapEditNodeText : kMaxMapEditLongText)) return QStringLiteral("text");
  if (longer(edit.label, kMaxMapEditNodeText)) return QStringLiteral("label");
  if (longer(edit.url, kMaxMapEditUrl)) return QStringLiteral("url");
  if (longer(edit.role, kMaxMapEditEntryName)) return QStringLiteral("role");
  // The pairs point at the edit's own fields, so nothing is copied to be checked. The names serve
  // the log line, which says which field was over but not what it held.
  const std::pair<const char*, const std::optional<QString>*> references[] = {
      {"nodeId", &edit.nodeId}, {"parentId", &edit.parentId}, {"sourceId", &edit.sourceId},
      {"targetId", &edit.targetId}, {"tempId", &edit.tempId}, {"key", &edit.key}};
  for (const auto& [name, value] : references)
    if (longer(*value, kMaxMapEditReference)) return QString::fromUtf8(name);
  // One entry that is too long refuses the whole list, just as too many entries do.
  const auto listOver = [](const std::optional<QStringList>& list) {
    if (!list) return false;
    if (list->size() > kMaxMapEditListEntries) return true;
    return std::any_of(list->begin(), list->end(), [](const QString& e) { return e.size() > kMaxMapEditEntryName; });
  };
  if (listOver(edit.tags)) return QStringLiteral("tags");
  if (listOver(edit.icons)) return QStringLiteral("icons");
  if (edit.attributes) {
    if (edit.attributes->size() > kMaxMapEditListEntries) return QStringLiteral("attributes");
    for (const auto& [key, value] : *edit.attributes)
      if (key.size() > kMaxMapEditEntryName || value.size() > kMaxMapEditLongText) return QStringLiteral("attributes");
  }
  return std::nullopt;
}

// For these four actions a missing or unresolved reference may land on the focus node. An
// unresolved rename or delete is dropped instead, so it does not alter a node it did not name.
bool canFallBackToFocus(MapEditAction action) {
  return action == MapEditAction::addChild || action == MapEditAction::appendNote ||
         action == MapEditAction::appendDetail || action == MapEditAction::setLink;
}

// The icons and tags of all analysis roles merged, by which `setStyle` recognises what an earlier
// role left on a node.
struct RoleSets {
  QSet<QString> icons;
  QSet<QString> tags;
};

const RoleSets& roleSets() {
  static const RoleSets sets = [] {
    RoleSets all;
    for (const QString& name : analysisRoleNames()) {
      // Relies on each listed role name having a style, since the result is read without a test.
      const auto role = analysisRoleStyle(name);
      for (const QString& icon : role->icons) all.icons.insert(icon);
      for (const QString& tag : role->tags) all.tags.insert(tag);
    }
    return all;
  }();
  return sets;
}

QStringList withoutAny(const QStringList& list, const QSet<QString>& drop) {
  QStringList kept;
  for (const QString& entry : list)
    if (!drop.contains(entry)) kept << entry;
  return kept;
}

// What a node will show once the batch ran, for measuring only.
struct Preview {
  // Fields are set only by edits accepted so far, and some edits read them back: a second appended
  // detail builds on the first, and a role's icons and tags on those set before it.
  std::optional<QString> text;
  std::optional<QString> detailHtml;
  bool hasNote = false;
  std::optional<QString> link;
  std::optional<NodeStyle> style;
  std::optional<QStringList> icons;
  std::optional<QStringList> tags;

  MapNode applied(const MapNode& node) const {
    MapNodeChanges changes;
    changes.text = text;
    changes.detailHtml = detailHtml;
    // Measuring needs to know that there is a note, not what it says, so one fixed paragraph
    // stands in for any text.
    if (hasNote) changes.noteHtml = QStringLiteral("<p>note</p>");
    changes.link = link;
    changes.style = style;
    changes.icons = icons;
    changes.tags = tags;
    return node.copyWith(changes);
  }
};

// One accepted edit, with what its command needs.
struct PlannedEdit {
  // The action tells which other fields are filled. `nodeId` is set for every action and is the
  // source node for a relation; `text` also carries the link for `setLink`, and `html` serves
  // `setNote` and `setDetail`.
  MapEditAction action;
  QString nodeId;
  QString text;
  std::optional<QString> html;
  QString role;
  NodeStyle style;
  QStringList icons;
  QStringList tags;
  MapEditAttributes attributes;
  MapRelation relation;
};

// The sheet's nodes by id, then the nodes the batch adds. The sheet's nodes are read in place; a
// node is copied only when the batch changes it, so a large sheet is not copied whole.
class NodeTable {
 public:
  // Keeps a reference to the list and positions into it, so the list must outlive the table and
  // keep its order. `EditApplier` ensures this with a const list declared before the table.
  explicit NodeTable(const QList<MapNode>& sheet) : sheet_(sheet) {
    index_.reserve(sheet.size());
    for (qsizetype i = 0; i < sheet.size(); ++i) index_.insert(sheet[i].id, i);
  }
  // The table's own copies are looked up first, so a changed node hides the sheet's original. The
  // pointer holds only until the next `add` or `edit`, as a growing hash may move its nodes.
  const MapNode* find(const QString& id) const {
    if (const auto own = own_.constFind(id); own != own_.cend()) return &*own;
    const auto at = index_.constFind(id);
    return at == index_.cend() ? nullptr : &sheet_[*at];
  }
  bool contains(const QString& id) const { return find(id) != nullptr; }
  // The node, which must be in the table.
  const MapNode& operator[](const QString& id) const { return *find(id); }
  // The node to change in the table: a sheet node is copied on its first change.
  MapNode& edit(const QString& id) {
    // Later calls return the same copy, so changes add up. The id must already be in the table.
    if (const auto own = own_.find(id); own != own_.end()) return *own;
    return *own_.insert(id, *find(id));
  }
  void add(const MapNode& node) { own_.insert(node.id, node); }
  // The position of a sheet node in the sheet's list, or none for a node the batch adds.
  std::optional<qsizetype> sheetIndex(const QString& id) const {
    // A sheet node keeps its position here even after `edit` copied it, because `index_` is not
    // touched again.
    const auto at = index_.constFind(id);
    if (at == index_.cend()) return std::nullopt;
    return *at;
  }

 private:
  const QList<MapNode>& sheet_;
  QHash<QString, qsizetype> index_;
  QHash<QString, MapNode> own_;
};

// The state of one pass over one edit list. Several members are references to the caller's
// arguments, so the object must not outlive the call that made it. Its methods depend on the order
// that `run` gives them.
class EditApplier {
 public:
  EditApplier(AppDatabase& database, const std::optional<QSet<QString>>& toolPapers, const MapDocument& document,
              NodeMeasurer& measurer, const QString& modelName, const QString& sheetId,
              const MapEditsApplyOptions& options)
      : database_(database),
        toolPapers_(toolPapers),
        document_(document),
        measurer_(measurer),
        modelName_(modelName),
        sheetId_(sheetId),
        options_(options),
        now_(QDateTime::currentDateTimeUtc()),
        sheetNodes_(document.nodesOnSheet(sheetId)) {}

  MapEditsApplyResult run(const MapEdits& edits);

 private:
  void setUp();
  void nameNodes();
  void resolveFocus();
  void collectDeletions(const MapEdits& edits, qsizetype count);
  void apply(int index, const MapEdit& edit);
  bool isWithinFocus(const QString& id) const { return focusBranch_.contains(id); }
  std::optional<QString> resolveNode(const MapEdit& edit, const std::optional<QString>& reference);
  std::optional<QString> resolveLive(int index, const MapEdit& edit);
  // Adds the node and every node below it to the deleted set: one walk per deleted branch.
  void deleteBranch(const QString& id);
  void addChild(int index, const MapEdit& edit);
  void deleteNode(int index, const MapEdit& edit);
  void setLink(int index, const MapEdit& edit);
  void setStyle(int index, const MapEdit& edit);
  void setAttributes(int index, const MapEdit& edit);
  void addRelation(int index, const MapEdit& edit);
  bool namesToolPapers(const MapEdit& edit) const;
  void contribute(const QString& nodeId, const QString& kind, const QString& preview);
  void skip(int index) { result_.skipped << index; }
  void buildCommands();
  void commandFor(const PlannedEdit& planned);
  void writeReservedAttributes();
  // The layout list less the removed nodes, created nodes as placed.
  void realign(QList<MapNode> remaining);
  MapNode previewOf(const QString& id) const;

  AppDatabase& database_;
  const std::optional<QSet<QString>>& toolPapers_;
  const MapDocument& document_;
  NodeMeasurer& measurer_;
  const QString& modelName_;
  const QString& sheetId_;
  const MapEditsApplyOptions& options_;
  // Read once, so all nodes and contribution rows of a batch carry the same time.
  const QDateTime now_;

  // Read only, so that lists made from it share its nodes until they change one.
  const QList<MapNode> sheetNodes_;
  // Stays empty when the document has no sheets.
  QString rootId_;
  // Empty until `setUp`, which every other step relies on.
  std::optional<NodeTable> nodes_;
  // Sheet nodes that the batch opens because they get new children; the layout has to show them
  // open.
  QSet<QString> expanded_;
  // Child ids by parent id. Added nodes are entered too, so that deleting a branch reaches them.
  QHash<QString, QStringList> children_;
  EditReferences references_;
  std::optional<QString> focus_;
  QSet<QString> focusBranch_;
  // All that the batch removes, whole branches included. It is largely filled before the first
  // edit is applied, and it also holds ids made up for refused children, which are in no table.
  QSet<QString> deleted_;
  // The nodes whose delete edit was accepted. `deleted_` cannot tell a second delete of the same
  // node from the first, since the early pass has already entered the node there.
  QSet<QString> acceptedDeletions_;
  QHash<QString, Preview> previews_;
  QList<PlannedEdit> plan_;
  QSet<QString> relationTriples_;
  QStringList createdOrder_;
  // Position of each created node in `createdOrder_`, which is also its place among the nodes
  // appended to the layout list.
  QHash<QString, qsizetype> createdIndex_;
  QSet<QString> documentNodeIds_;
  // Nodes as the commands built so far will leave them, while `nodes_` keeps the state before the
  // planned edits.
  QHash<QString, MapNode> latest_;
  std::unique_ptr<ReflowGroupCommand> reflow_;
  MapEditsApplyResult result_;
};

QString tripleOf(const QString& source, const QString& target, const std::optional<QString>& label) {
  // The null character keeps the parts apart: "ab" with "c" must not equal "a" with "bc". A
  // missing label and an empty one give the same key.
  return source + QChar(0) + target + QChar(0) + label.value_or(QString());
}

void EditApplier::setUp() {
  const auto sheet = std::find_if(document_.sheets.begin(), document_.sheets.end(),
                                  [this](const MapSheet& s) { return s.id == sheetId_; });
  // A sheet id that the document does not have falls back to the first sheet's root.
  if (sheet != document_.sheets.end())
    rootId_ = sheet->rootNodeId;
  else if (!document_.sheets.isEmpty())
    rootId_ = document_.sheets.first().rootNodeId;
  nodes_.emplace(sheetNodes_);
  for (const MapNode& node : sheetNodes_) {
    if (node.parentId) children_[*node.parentId] << node.id;
  }
  for (const MapRelation& relation : document_.relationsOnSheet(sheetId_))
    relationTriples_.insert(tripleOf(relation.sourceId, relation.targetId, relation.label.value_or(QString()).trimmed()));
}

void EditApplier::nameNodes() {
  for (const MapNode& node : sheetNodes_) {
    // Names are given in order of rank. Ids and short ids replace whatever held the name, while
    // analysis keys and then aliases only take names still free, so a key can never hide a node's
    // id.
    references_.name(node.id, node.id);
    const QString shortId = shortNodeId(node.id);
    const std::optional<QString> holder = references_.lookUp(shortId);
    // Only logged: the next line gives the short id to the later node, and the earlier one is
    // still found by its full id.
    if (holder && *holder != node.id) info("[apply] two nodes share a short id; the later wins");
    references_.name(shortId, node.id);
  }
  for (const MapNode& node : sheetNodes_)
    if (const auto key = analysisKeyOf(node)) references_.nameIfFree(*key, node.id);
  for (auto it = options_.keyAliases.cbegin(); it != options_.keyAliases.cend(); ++it) {
    // A full id names itself, so this holds only when the alias points to a node of this sheet by
    // its full id.
    if (references_.lookUp(*it) == *it)
      references_.nameIfFree(it.key(), *it);
    else
      info("[apply] key alias names a node that is not on this sheet");
  }
}

void EditApplier::resolveFocus() {
  // Without a focus node there is neither a fallback for unresolved references nor a limit on
  // where children may go.
  if (!options_.focusNodeId) return;
  focus_ = references_.lookUp(*options_.focusNodeId);
  if (!focus_) focus_ = references_.lookUp(shortNodeId(*options_.focusNodeId));
  info(focus_ ? "[apply] focus node resolved" : "[apply] focus node is not on this sheet");
  if (!focus_) return;
  // The focus branch is walked once; nodes the batch adds join it as they are made.
  std::vector<QString> pending{*focus_};
  while (!pending.empty()) {
    const QString id = std::move(pending.back());
    pending.pop_back();
    // Passing over visited nodes also ends the walk if parent links should form a ring.
    if (focusBranch_.contains(id)) continue;
    focusBranch_.insert(id);
    for (const QString& child : children_.value(id)) pending.push_back(child);
  }
}

void EditApplier::deleteBranch(const QString& id) {
  std::vector<QString> pending{id};
  bool first = true;
  while (!pending.empty()) {
    const QString current = std::move(pending.back());
    pending.pop_back();
    // The starting node is expanded even when it is already marked, as after the early pass;
    // marked nodes below it are passed over, which also ends the walk on a ring of parents.
    if (deleted_.contains(current) && !first) continue;
    first = false;
    deleted_.insert(current);
    for (const QString& child : children_.value(current)) pending.push_back(child);
  }
}

// Runs before any edit is applied, so that edits listed ahead of a deletion are refused as well: a
// rename at index 0 is skipped when index 3 deletes that node. Temporary ids are not named yet, so
// deleting a node that the batch itself adds takes effect only in `deleteNode`.
void EditApplier::collectDeletions(const MapEdits& edits, qsizetype count) {
  for (qsizetype i = 0; i < count; ++i) {
    const MapEdit& edit = edits[i];
    // The limit test matches the one in `apply`; without it a delete edit refused there would
    // still block edits on its branch.
    if (edit.action != MapEditAction::deleteNode || !edit.nodeId || fieldOverLimit(edit)) continue;
    const std::optional<QString> id = references_.resolve(*edit.nodeId);
    // The root is never marked, as its deletion is refused later and would otherwise drop every
    // edit on the sheet.
    if (id && *id != rootId_ && !deleted_.contains(*id)) deleteBranch(*id);
  }
}

// The id returned may be one the batch deletes, or that of a refused child that is in no table.
// Callers therefore test `deleted_`, or look the node up with `find`, before reading it.
std::optional<QString> EditApplier::resolveNode(const MapEdit& edit, const std::optional<QString>& reference) {
  const bool given = reference.has_value();
  std::optional<QString> id = given ? references_.resolve(*reference) : std::nullopt;
  // The log gets the action and whether a reference was given, not the reference itself.
  const LogFields fields{actionField(edit.action), FlagLogField(QStringLiteral("given"), given)};
  if (id) {
    info("[apply] id resolved", fields);
  } else if (focus_ && canFallBackToFocus(edit.action)) {
    info("[apply] id did not resolve; focus node used", fields);
    id = focus_;
  } else {
    info("[apply] id did not resolve; edit dropped", fields);
  }
  return id;
}

// The edit's node, or none when it did not resolve or the batch deletes it; a refused edit is
// skipped.
std::optional<QString> EditApplier::resolveLive(int index, const MapEdit& edit) {
  // The skip is already recorded when this returns none, so callers just return; a second `skip`
  // would list the index twice.
  const std::optional<QString> resolved = resolveNode(edit, edit.nodeId);
  if (resolved && deleted_.contains(*resolved)) {
    info("[apply] node is deleted by this batch; edit dropped", {actionField(edit.action)});
    skip(index);
    return std::nullopt;
  }
  if (!resolved) skip(index);
  return resolved;
}

// Each edit ends either as one entry in the plan or as one index in `skipped`. The handlers keep
// this up by returning right after a skip.
void EditApplier::apply(int index, const MapEdit& edit) {
  if (const std::optional<QString> field = fieldOverLimit(edit)) {
    info("[apply] value over its limit; edit dropped",
         {actionField(edit.action), EnumLogField(QStringLiteral("field"), *field)});
    return skip(index);
  }
  switch (edit.action) {
    case MapEditAction::addChild: return addChild(index, edit);
    case MapEditAction::deleteNode: return deleteNode(index, edit);
    case MapEditAction::setLink: return setLink(index, edit);
    case MapEditAction::setStyle: return setStyle(index, edit);
    case MapEditAction::setAttributes: return setAttributes(index, edit);
    case MapEditAction::addRelation: return addRelation(index, edit);
    case MapEditAction::renameNode: {
      if (!edit.text || edit.text->isEmpty()) return skip(index);
      const std::optional<QString> live = resolveLive(index, edit);
      if (!live) return;
      const QString id = *live;
      plan_.append({.action = edit.action, .nodeId = id, .text = *edit.text});
      // Only the preview gets the new text. The table keeps the old one, which the rename command
      // is later given as the node's state before it.
      previews_[id].text = *edit.text;
      return;
    }
    case MapEditAction::appendNote:
    case MapEditAction::appendDetail: {
      if (!edit.text || edit.text->isEmpty()) return skip(index);
      const std::optional<QString> live = resolveLive(index, edit);
      if (!live) return;
      const QString id = *live;
      const bool note = edit.action == MapEditAction::appendNote;
      plan_.append({.action = edit.action, .nodeId = id, .text = *edit.text});
      Preview& preview = previews_[id];
      // A note matters to the measure only by being there, but a detail is measured with its text,
      // so two appended details on one node must both be in the preview.
      if (note)
        preview.hasNote = true;
      else
        preview.detailHtml = appendHtmlParagraph(preview.detailHtml ? preview.detailHtml : (*nodes_)[id].detailHtml,
                                                 *edit.text);
      contribute(id, note ? QStringLiteral("note") : QStringLiteral("detail"), *edit.text);
      return;
    }
    case MapEditAction::setNote:
    case MapEditAction::setDetail: {
      if (!edit.text || edit.text->isEmpty()) return skip(index);
      const std::optional<QString> live = resolveLive(index, edit);
      if (!live) return;
      const QString id = *live;
      const bool note = edit.action == MapEditAction::setNote;
      // Starting from nothing gives a single paragraph, so the command replaces the former note or
      // detail instead of adding to it.
      const QString html = appendHtmlParagraph(std::nullopt, *edit.text);
      plan_.append({.action = edit.action, .nodeId = id, .html = html});
      if (note)
        previews_[id].hasNote = true;
      else
        previews_[id].detailHtml = html;
      contribute(id, note ? QStringLiteral("note") : QStringLiteral("detail"), *edit.text);
      return;
    }
    case MapEditAction::setTags: {
      const QStringList tags = cleanedEntries(edit.tags.value_or(QStringList()));
      // A list that is empty once cleaned is skipped, so this action replaces a node's tags but
      // does not clear them.
      if (tags.isEmpty()) return skip(index);
      const std::optional<QString> live = resolveLive(index, edit);
      if (!live) return;
      const QString id = *live;
      plan_.append({.action = edit.action, .nodeId = id, .tags = tags});
      previews_[id].tags = tags;
      return;
    }
    case MapEditAction::setIcons: {
      QStringList lowered;
      // Lowered before cleaning, so that "Star" and "star" count as one icon.
      for (const QString& icon : edit.icons.value_or(QStringList())) lowered << icon.toLower();
      const QStringList cleaned = cleanedEntries(lowered);
      if (cleaned.isEmpty()) return skip(index);
      QStringList icons;
      // Unknown names are left out and the rest go ahead; the edit is refused only when none
      // remains. "Star", "star" and "rocket" leave just "star".
      for (const QString& icon : cleaned)
        if (isCanvasIcon(icon)) icons << icon;
      if (icons.isEmpty()) {
        info("[apply] no icon the canvas draws; edit dropped");
        return skip(index);
      }
      const std::optional<QString> live = resolveLive(index, edit);
      if (!live) return;
      const QString id = *live;
      plan_.append({.action = edit.action, .nodeId = id, .icons = icons});
      previews_[id].icons = icons;
      return;
    }
  }
  // Reached only by an action without a case above, since every case returns.
  info("[apply] action has no command; edit skipped", {actionField(edit.action)});
  skip(index);
}

void EditApplier::addChild(int index, const MapEdit& edit) {
  if (!edit.text || edit.text->isEmpty()) return skip(index);
  std::optional<QString> parent = resolveNode(edit, edit.parentId);
  // A child aimed outside the focus branch moves to the focus node. The deleted test comes first,
  // so a child of a deleted node is refused below and not moved there.
  if (parent && !deleted_.contains(*parent) && focus_ && !isWithinFocus(*parent)) {
    info("[apply] addChild parent is outside the focus subtree; focus node used");
    parent = focus_;
  }
  // Also catches a focus node that is itself deleted, whether reached as a fallback or by the move
  // above.
  if (parent && deleted_.contains(*parent)) {
    info("[apply] node is deleted by this batch; edit dropped", {actionField(edit.action)});
    // Later edits that name this child are refused as deleted, not as unknown.
    const QString id = newId();
    deleted_.insert(id);
    if (edit.tempId && !edit.tempId->isEmpty()) {
      // Stored as given and stripped, so a temporary id written as "[n1]" is found by a later "n1"
      // as well. It replaces an older use of the name, whereas a key only takes a free one.
      references_.name(*edit.tempId, id);
      references_.name(strippedReference(*edit.tempId), id);
    }
    if (edit.key && !edit.key->isEmpty()) references_.nameIfFree(*edit.key, id);
    return skip(index);
  }
  if (!parent) return skip(index);

  // The position stays unset here; `buildCommands` fills it in once the layout is known.
  MapNode node;
  node.id = newId();
  node.mapId = document_.id;
  node.sheetId = sheetId_;
  node.parentId = *parent;
  node.text = *edit.text;
  const QStringList papers = prefixedArxivIds(*edit.text);
  // Only a single arXiv id makes a link; with two or more there is no telling which one the node
  // stands for.
  if (papers.size() == 1) node.link = arxivAbstractUrl(papers.first()).toString();
  node.createdAt = now_;
  node.modifiedAt = now_;
  nodes_->add(node);
  children_[*parent] << node.id;
  // Makes the new node a valid parent for later children under the focus rule.
  if (focus_) focusBranch_.insert(node.id);
  references_.name(node.id, node.id);
  references_.name(shortNodeId(node.id), node.id);
  if (edit.tempId && !edit.tempId->isEmpty()) {
    references_.name(*edit.tempId, node.id);
    references_.name(strippedReference(*edit.tempId), node.id);
  }
  if (edit.key && !edit.key->isEmpty()) references_.nameIfFree(*edit.key, node.id);
  // Must come before the append, as the size at this moment is the new node's position.
  createdIndex_.insert(node.id, createdOrder_.size());
  createdOrder_ << node.id;
  result_.created.insert(node.id);
  plan_.append({.action = edit.action, .nodeId = node.id, .text = *edit.text});
  contribute(node.id, namesToolPapers(edit) ? QStringLiteral("paper") : QStringLiteral("child_node"), *edit.text);
}

void EditApplier::deleteNode(int index, const MapEdit& edit) {
  // `resolveLive` would not do here: the early pass has marked the node as deleted, so it would
  // refuse the very edit that deletes it.
  const std::optional<QString> id = resolveNode(edit, edit.nodeId);
  // Null also for a refused child, which has an id but no node.
  const MapNode* node = id ? nodes_->find(*id) : nullptr;
  if (!node) return skip(index);
  if (*id == rootId_) {
    // Emptying a sheet is a question the editor asks the user; a batch does not decide it.
    info("[apply] deleting the sheet's root is refused; edit dropped");
    return skip(index);
  }
  // One command per branch: when both a parent and its child are to be deleted, the child's edit
  // is dropped whichever comes first, because the parent is already in `deleted_`.
  if ((node->parentId && deleted_.contains(*node->parentId)) || acceptedDeletions_.contains(*id)) {
    info("[apply] node is already deleted by this batch; edit dropped");
    return skip(index);
  }
  acceptedDeletions_.insert(*id);
  // Needed for nodes added by this batch, which the early pass could not resolve. Edits accepted
  // on them before this point stay in the plan.
  deleteBranch(*id);
  plan_.append({.action = edit.action, .nodeId = *id});
}

void EditApplier::setLink(int index, const MapEdit& edit) {
  const std::optional<QString> live = resolveLive(index, edit);
  if (!live) return;
  const QString id = *live;
  const std::optional<QString> link = normaliseLink(edit.url);
  bool allowed = link.has_value();
  // A link to a node must name one in the document as it was passed in, on whichever sheet; any
  // other link passes once it is normalised.
  if (const auto target = link ? parseNodeLink(*link) : std::nullopt) {
    // Collected only when the first node link turns up, as it takes a pass over the whole
    // document.
    if (documentNodeIds_.isEmpty())
      for (const MapNode& node : document_.nodes) documentNodeIds_.insert(node.id);
    allowed = documentNodeIds_.contains(*target);
  }
  if (!allowed) {
    info("[apply] link is not one the map opens; edit dropped", {actionField(edit.action)});
    return skip(index);
  }
  plan_.append({.action = edit.action, .nodeId = id, .text = *link});
  previews_[id].link = *link;
  // The row shows the link as proposed, while the plan holds its normalised form.
  contribute(id, namesToolPapers(edit) ? QStringLiteral("paper") : QStringLiteral("link"), edit.url.value_or(QString()));
}

void EditApplier::setStyle(int index, const MapEdit& edit) {
  const QString name = edit.role.value_or(QString()).trimmed().toLower();
  if (name.isEmpty()) return skip(index);
  const std::optional<AnalysisRoleStyle> role = analysisRoleStyle(name);
  if (!role) {
    info("[apply] role is not in the vocabulary; edit dropped");
    return skip(index);
  }
  const std::optional<QString> live = resolveLive(index, edit);
  if (!live) return;
  const QString id = *live;
  Preview& preview = previews_[id];
  const MapNode& node = (*nodes_)[id];
  // Drops what any role may have put there and adds this role's own, so roles replace each other
  // while other entries stay: with [a, b], where b belongs to some role, and c from the new role,
  // the result is [a, c].
  const QStringList icons = withoutAny(preview.icons.value_or(node.icons), roleSets().icons) + role->icons;
  const QStringList tags = withoutAny(preview.tags.value_or(node.tags), roleSets().tags) + role->tags;
  plan_.append({.action = edit.action, .nodeId = id, .role = name, .style = role->style, .icons = icons, .tags = tags});
  preview.style = role->style;
  preview.icons = icons;
  preview.tags = tags;
}

void EditApplier::setAttributes(int index, const MapEdit& edit) {
  if (!edit.attributes || edit.attributes->isEmpty()) return skip(index);
  MapEditAttributes kept;
  QHash<QString, qsizetype> at;
  for (const auto& [rawKey, value] : *edit.attributes) {
    const QString key = rawKey.trimmed();
    if (key.isEmpty() || isReservedAttributeKey(key)) continue;
    // A repeated key keeps its first place and takes its last value: a=1, b=2, a=3 becomes a=3,
    // b=2.
    if (const auto found = at.constFind(key); found != at.cend()) {
      kept[*found].second = value;
      continue;
    }
    at.insert(key, kept.size());
    kept.append({key, value});
  }
  if (kept.isEmpty()) {
    info("[apply] only reserved attributes named; edit dropped");
    return skip(index);
  }
  const std::optional<QString> live = resolveLive(index, edit);
  if (!live) return;
  const QString id = *live;
  // No preview is set, as `Preview` has no attributes; this edit takes no part in measuring.
  plan_.append({.action = edit.action, .nodeId = id, .attributes = kept});
}

void EditApplier::addRelation(int index, const MapEdit& edit) {
  if (!edit.sourceId || edit.sourceId->isEmpty() || !edit.targetId || edit.targetId->isEmpty()) return skip(index);
  const std::optional<QString> source = resolveNode(edit, edit.sourceId);
  const std::optional<QString> target = resolveNode(edit, edit.targetId);
  // Both ends must resolve and differ, so a relation from a node to itself is refused.
  if (!source || !target || *source == *target) return skip(index);
  for (const QString& end : {*source, *target})
    if (deleted_.contains(end)) {
      info("[apply] node is deleted by this batch; edit dropped", {actionField(edit.action)});
      return skip(index);
    }
  const QString label = edit.label.value_or(QString()).trimmed();
  const QString triple = tripleOf(*source, *target, label);
  // Direction and label count: the same two nodes may be related the other way round or under
  // another label.
  if (relationTriples_.contains(triple)) {
    info("[apply] relation already exists; edit skipped");
    return skip(index);
  }
  // Recorded at once, so a repeat later in the same list is skipped too.
  relationTriples_.insert(triple);
  MapRelation relation;
  relation.id = newId();
  relation.mapId = document_.id;
  relation.sheetId = sheetId_;
  relation.sourceId = *source;
  relation.targetId = *target;
  if (!label.isEmpty()) relation.label = label;
  plan_.append({.action = edit.action, .nodeId = *source, .relation = relation});
}

bool EditApplier::namesToolPapers(const MapEdit& edit) const {
  if (!toolPapers_) return false;
  const QSet<QString> named = arxivIdsNamedBy(edit);
  // Without this test `all_of` would be true for an empty set, and every edit naming no paper
  // would count as one.
  if (named.isEmpty()) return false;
  // The ids compared have no version suffix, so the set passed in must hold them without one. A
  // single unknown id makes the answer false.
  return std::all_of(named.begin(), named.end(), [this](const QString& id) { return toolPapers_->contains(id); });
}

void EditApplier::contribute(const QString& nodeId, const QString& kind, const QString& preview) {
  schema::AiContributionsCompanion row;
  // Every accepted contribution gets its own row, so one node may have several, while
  // `contributedNodes` lists it once.
  row.id = newId();
  row.nodeId = nodeId;
  row.mapId = document_.id;
  row.contributionType = kind;
  row.modelName = modelName_;
  row.addedAt = now_;
  row.contentPreview = std::optional<QString>(contributionPreview(preview));
  result_.contributions.append(row);
  result_.contributedNodes.insert(nodeId);
}

MapNode EditApplier::previewOf(const QString& id) const {
  const MapNode& node = (*nodes_)[id];
  const auto preview = previews_.constFind(id);
  return preview == previews_.cend() ? node : preview->applied(node);
}

void EditApplier::commandFor(const PlannedEdit& planned) {
  // Handled before the node lookup, as a relation alters neither end; both only count as touched.
  if (planned.action == MapEditAction::addRelation) {
    result_.commands << std::make_shared<AddRelationCommand>(database_, planned.relation);
    result_.relations.insert(planned.relation.id);
    result_.touched.insert(planned.relation.sourceId);
    result_.touched.insert(planned.relation.targetId);
    return;
  }
  const auto current = latest_.constFind(planned.nodeId);
  // Copied out, because `latest_` is written at the end while `node` is still in use, and that
  // insert may move the nodes stored there.
  std::optional<MapNode> found = current != latest_.cend() ? std::optional(*current) : std::nullopt;
  if (!found && nodes_->contains(planned.nodeId)) found = (*nodes_)[planned.nodeId];
  if (!found) return;
  const MapNode& node = *found;
  MapNodeChanges after;
  EditCommandPtr command;
  switch (planned.action) {
    // The node comes from the table with the position that `buildCommands` stored there, so
    // placement must be finished before the plan is turned into commands.
    case MapEditAction::addChild: command = std::make_shared<AddChildNodeCommand>(database_, node); break;
    case MapEditAction::renameNode:
      command = std::make_shared<RenameNodeCommand>(database_, node, planned.text);
      after.text = planned.text;
      break;
    case MapEditAction::deleteNode:
      result_.commands << std::make_shared<DeleteNodeCommand>(database_, node);
      // The parent may be marked as touched although it is deleted too; `buildCommands` takes such
      // ids out at the end.
      if (node.parentId) result_.touched.insert(*node.parentId);
      return;
    case MapEditAction::appendDetail:
      command = std::make_shared<AppendAiDetailCommand>(database_, node, planned.text);
      // The append is repeated on the copy so that the next command for this node starts from it;
      // two appended details would otherwise both start from the old one.
      after.detailHtml = appendHtmlParagraph(node.detailHtml, planned.text);
      break;
    case MapEditAction::appendNote:
      command = std::make_shared<AppendAiNoteCommand>(database_, node, planned.text);
      after.noteHtml = appendHtmlParagraph(node.noteHtml, planned.text);
      break;
    case MapEditAction::setLink:
      command = std::make_shared<SetNodeLinkCommand>(database_, node, planned.text);
      after.link = planned.text;
      break;
    case MapEditAction::setNote:
      command = std::make_shared<SetNodeNoteCommand>(database_, node, planned.html);
      after.noteHtml = planned.html;
      break;
    case MapEditAction::setDetail:
      command = std::make_shared<SetNodeDetailsCommand>(database_, node, planned.html);
      after.detailHtml = planned.html;
      break;
    case MapEditAction::setStyle: {
      MapNodeChanges styled;
      styled.style = planned.style;
      // Each step is given the node with the steps before it applied, so the states join up:
      // style, then icons, then tags, then attributes.
      const MapNode withStyle = node.copyWith(styled);
      MapNodeChanges iconed;
      iconed.icons = planned.icons;
      const MapNode withIcons = withStyle.copyWith(iconed);
      MapNodeChanges tagged;
      tagged.tags = planned.tags;
      const MapNode withTags = withIcons.copyWith(tagged);
      const NodeAttributeList attributes =
          setReservedAttributes(withTags.attributes, {{analysis_attribute::role, planned.role}});
      // Bundled so that one edit stays one command, also in `appliedCount`.
      command = std::make_shared<CommandBatch>(
          QStringLiteral("Style node"),
          QList<EditCommandPtr>{std::make_shared<SetNodeStyleCommand>(database_, node, planned.style),
                                std::make_shared<SetNodeIconsCommand>(database_, withStyle, planned.icons),
                                std::make_shared<SetNodeTagsCommand>(database_, withIcons, planned.tags),
                                std::make_shared<UpdateNodeAttributesCommand>(database_, withTags, attributes)});
      after.style = planned.style;
      after.icons = planned.icons;
      after.tags = planned.tags;
      after.attributes = attributes;
      break;
    }
    case MapEditAction::setTags:
      command = std::make_shared<SetNodeTagsCommand>(database_, node, planned.tags);
      after.tags = planned.tags;
      break;
    case MapEditAction::setIcons:
      command = std::make_shared<SetNodeIconsCommand>(database_, node, planned.icons);
      after.icons = planned.icons;
      break;
    case MapEditAction::setAttributes: {
      NodeAttributeList visible;
      QSet<QString> seen;
      QHash<QString, QString> named(planned.attributes.begin(), planned.attributes.end());
      // Existing attributes keep their place and take the new value where one is named; new keys
      // go to the end. With a=1, b=2 and an edit of b=5, c=6 the result is a=1, b=5, c=6.
      for (const NodeAttribute& attribute : visibleAttributes(node.attributes)) {
        if (seen.contains(attribute.key)) continue;
        seen.insert(attribute.key);
        visible << NodeAttribute{attribute.key, named.value(attribute.key, attribute.value)};
      }
      for (const auto& [key, value] : planned.attributes)
        if (!seen.contains(key)) visible << NodeAttribute{key, value};
      // Only visible attributes were gathered above, so the node's reserved ones have to be merged
      // back in.
      const NodeAttributeList merged = mergeReservedAttributes(node.attributes, visible);
      command = std::make_shared<UpdateNodeAttributesCommand>(database_, node, merged);
      after.attributes = merged;
      break;
    }
    case MapEditAction::addRelation: return;
  }
  result_.commands << command;
  latest_.insert(node.id, node.copyWith(after));
  // Created nodes are counted here as well, through their own addChild command.
  result_.changed.insert(node.id);
}

void EditApplier::writeReservedAttributes() {
  for (const auto& [reference, changes] : options_.reservedAttributes) {
    // Runs after all edits are planned, so a reference may also be the temporary id of a node the
    // batch added.
    const std::optional<QString> id = references_.resolve(reference);
    if (!id || deleted_.contains(*id) || (!latest_.contains(*id) && !nodes_->contains(*id))) {
      info("[apply] reserved attributes name no node; not written");
      continue;
    }
    ReservedAttributeChanges kept;
    for (const auto& change : changes)
      if (isReservedAttributeKey(change.first)) kept << change;
    if (kept.size() < changes.size())
      Log::warn(QStringLiteral("[apply] attribute outside the reserved namespace not written"),
                {CountLogField(QStringLiteral("ignored"), changes.size() - kept.size())});
    if (kept.isEmpty()) continue;
    const MapNode node = latest_.contains(*id) ? latest_.value(*id) : (*nodes_)[*id];
    NodeAttributeList attributes;
    // A key that is rejected drops the changes of this reference only; the loop goes on with the
    // next.
    try {
      attributes = setReservedAttributes(node.attributes, kept);
    } catch (const ArgumentError&) {
      Log::warn(QStringLiteral("[apply] reserved attribute key not in its exact spelling; not written"));
      continue;
    }
    result_.commands << std::make_shared<UpdateNodeAttributesCommand>(database_, node, attributes);
    MapNodeChanges changed;
    changed.attributes = attributes;
    // Two references may lead to the same node, and the second must build on the first one's
    // attributes.
    latest_.insert(node.id, node.copyWith(changed));
    result_.reservedAttributeNodes.insert(node.id);
  }
}

void EditApplier::realign(QList<MapNode> remaining) {
  OrderedIdSet toRealign;
  const QSet<QString> created = result_.created.toSet();
  for (const QString& id : createdOrder_) {
    const QString parent = (*nodes_)[id].parentId.value_or(QString());
    // Only parents that were there before need it: a new node below a new parent belongs to a
    // branch whose topmost parent is already in the set.
    if (!created.contains(parent)) toRealign.insert(parent);
  }
  for (const PlannedEdit& planned : plan_) {
    if (planned.action != MapEditAction::deleteNode) continue;
    const std::optional<QString> parent = (*nodes_)[planned.nodeId].parentId;
    if (parent && !deleted_.contains(*parent)) toRealign.insert(*parent);
  }
  // Nothing was added or removed; nodes that merely changed size are dealt with by the resize
  // reflow.
  if (toRealign.isEmpty()) return;
  if (!deleted_.isEmpty()) remaining.removeIf([this](const MapNode& node) { return deleted_.contains(node.id); });
  // The realign commands measure with the object that the result owns, so it has to live as long
  // as they do.
  NodeMeasurer& after = *result_.afterMeasurer;
  // One command from the root covers the whole sheet, so the single parents need none of their
  // own.
  if (options_.reflow == AiReflow::sheet) {
    info("[apply] re-flowing the sheet around the dragged nodes");
    result_.commands << std::make_shared<RealignChildrenCommand>(database_, after, rootId_, remaining, rootId_, true,
                                                                 RealignMode::keepBranches);
    return;
  }
  // One children index for every realigned parent: many parents cost one pass over the sheet.
  const RealignChildIndex children = realignChildIndex(remaining, rootId_);
  for (const QString& id : toRealign.ids()) {
    info("[apply] realigning the children of a node");
    result_.commands << std::make_shared<RealignChildrenCommand>(database_, after, id, remaining, children, rootId_,
                                                                 false, RealignMode::keepWholeBranchIfAny);
  }
}

void EditApplier::buildCommands() {
  // Contributions on nodes this batch removes would outlive them.
  result_.contributions.removeIf(
      [this](const schema::AiContributionsCompanion& row) { return deleted_.contains(row.nodeId.value()); });
  const OrderedIdSet contributed = result_.contributedNodes.without(deleted_);

  for (const QString& id : createdOrder_) {
    const QString parentId = (*nodes_)[id].parentId.value_or(QString());
    const MapNode* parent = nodes_->find(parentId);
    // Clearing the flag in the table makes this happen once per parent. A second toggle for the
    // next child would close the parent again.
    if (!parent || !parent->collapsed) continue;
    result_.commands << std::make_shared<ToggleCollapseCommand>(database_, *parent);
    nodes_->edit(parentId).collapsed = false;
    // Only sheet nodes have a place in the layout list that must be replaced; added ones are
    // appended later from the table.
    if (nodes_->sheetIndex(parentId)) expanded_.insert(parentId);
    info("[apply] expanding a collapsed parent to show new children");
  }
  // Commands up to here are expansions, which no edit asked for: with 2 of them and 5 from the
  // plan, `appliedCount` is 7 - 2 = 5.
  const qsizetype expandCount = result_.commands.size();

  // Nodes with contributions are measured with their extra badges, so deleted nodes had to be
  // taken out of the set first.
  result_.afterMeasurer = std::make_shared<NodeMeasurer>(measurer_.withMoreBadges(contributed.toSet()));
  const QSet<QString> created = result_.created.toSet();
  // The layout list: the sheet's nodes as the batch leaves them (previews, expanded parents, moved
  // by the reflow), then the created nodes. Only the nodes that differ are copied anew.
  QList<MapNode> layoutList = sheetNodes_;
  layoutList.reserve(sheetNodes_.size() + createdOrder_.size());
  QSet<QString> resized;
  // Created nodes had no earlier size to compare with; their previews come in when they are
  // appended below.
  for (auto it = previews_.cbegin(); it != previews_.cend(); ++it)
    if (!created.contains(it.key())) resized.insert(it.key());
  if (!resized.isEmpty()) {
    QList<MapNode> before = sheetNodes_;
    for (qsizetype i = 0; i < sheetNodes_.size(); ++i) {
      const QString& id = sheetNodes_[i].id;
      // The expansion goes into both lists, so the reflow sees only differences in size. Where a
      // node also has a preview, the next line adds it on top, as `previewOf` starts from the
      // expanded node.
      if (expanded_.contains(id)) before[i] = layoutList[i] = (*nodes_)[id];
      if (previews_.contains(id)) layoutList[i] = previewOf(id);
    }
    reflow_ = std::make_unique<ReflowGroupCommand>(
        buildResizeReflow(layoutList, *result_.afterMeasurer, before, measurer_, database_, resized, rootId_));
    info("[apply] resized nodes moved others", {CountLogField(QStringLiteral("resized"), resized.size()),
                                                CountLogField(QStringLiteral("moved"), reflow_->movedNodes().size())});
    // Moved nodes enter the layout before new ones are placed, so these are placed against the
    // final positions.
    for (MapNode& node : layoutList)
      if (const auto moved = reflow_->movedNodes().constFind(node.id); moved != reflow_->movedNodes().cend()) node = *moved;
  } else {
    for (const QString& id : expanded_) layoutList[*nodes_->sheetIndex(id)] = (*nodes_)[id];
  }
  const qsizetype firstCreated = layoutList.size();
  // Created nodes follow the sheet's nodes in `createdOrder_` order: with 40 sheet nodes the third
  // created one is at 42.
  for (const QString& id : createdOrder_) layoutList << previewOf(id);
  if (!createdOrder_.isEmpty()) {
    for (const MapNode& node : placeUnpositionedNodes(layoutList, rootId_, *result_.afterMeasurer)) {
      // Positions are taken over for created nodes only; a sheet node that gets one here is left
      // as it was.
      if (!created.contains(node.id)) continue;
      // The position goes to the table for the command and to the layout list for realigning; the
      // latter keeps the previewed content.
      MapNode& stored = nodes_->edit(node.id);
      stored.positionX = node.positionX;
      stored.positionY = node.positionY;
      layoutList[firstCreated + createdIndex_.value(node.id)] = node;
    }
    info("[apply] placed new nodes", {CountLogField(QStringLiteral("nodes"), createdOrder_.size())});
  }

  for (const PlannedEdit& planned : plan_) commandFor(planned);
  result_.appliedCount = int(result_.commands.size() - expandCount);
  // Follows the plan, because it builds on `latest_` and may write to nodes that the plan's
  // commands create first.
  writeReservedAttributes();
  // Added only when something moved. Ownership passes to the command list, and `reflow_` is empty
  // afterwards.
  if (reflow_ && !reflow_->movedNodes().isEmpty()) result_.commands << std::shared_ptr<ReflowGroupCommand>(std::move(reflow_));
  realign(std::move(layoutList));

  // Filtered only now: the commands above still add to `changed` and `touched`, and `realign`
  // needs the full `created` set to tell old parents from new ones.
  result_.created = result_.created.without(deleted_);
  result_.changed = result_.changed.without(deleted_);
  result_.contributedNodes = contributed;
  result_.touched = result_.touched.without(deleted_);
}

MapEditsApplyResult EditApplier::run(const MapEdits& edits) {
  // The order matters: names need the node list, the focus needs names and child lists, and
  // collecting deletions needs names and the root.
  setUp();
  nameNodes();
  info("[apply] applying edits",
       {CountLogField(QStringLiteral("edits"), edits.size()), CountLogField(QStringLiteral("nodes"), sheetNodes_.size())});
  const qsizetype count = std::min<qsizetype>(edits.size(), kMaxMapEditsPerList);
  if (count < edits.size())
    info("[apply] edits past the list limit dropped", {CountLogField(QStringLiteral("dropped"), edits.size() - count)});
  resolveFocus();
  collectDeletions(edits, count);
  for (qsizetype i = 0; i < count; ++i) apply(int(i), edits[i]);
  // Edits past the limit are not looked at but are still listed as skipped, so the caller can
  // account for every index.
  for (qsizetype i = count; i < edits.size(); ++i) skip(int(i));
  buildCommands();
  // The explicit move is needed because a returned member would otherwise be copied; it leaves the
  // applier spent.
  return std::move(result_);
}

} // namespace

MapEditsApplyResult applyMapEdits(AppDatabase& database, const MapEdits& edits,
                                  const std::optional<QSet<QString>>& toolPapers, const MapDocument& document,
                                  NodeMeasurer& measurer, const QString& modelName, const QString& sheetId,
                                  const MapEditsApplyOptions& options) {
  // The temporary lives until `run` has returned, so the references it holds to these arguments
  // stay valid throughout. Without `toolPapers` no contribution is of the kind "paper".
  return EditApplier(database, toolPapers, document, measurer, modelName, sheetId, options).run(edits);
}

} // namespace corvane
