/*
 * Collects the parts of an imported XMind map and turns them into one MapDocument. File ids are
 * exchanged for fresh ones through a shared table, so records and the references to them meet
 * again whichever is seen first. Nodes, sheets, relations and boundaries are appended in file
 * order, and a summary can be applied only once its target node has been appended. finish comes
 * last and once, because it balances the root sides and then moves the collected lists out. The
 * static helpers convert markers, links, notes and image references.
 */
#include "interchange/xmind/xmind_assembly.h"

#include "app/log/errors.h"
#include "interchange/freeplane/freeplane_reader.h"
#include "interchange/freeplane/import_rules.h"
#include "model/html_subset_text.h"
#include "model/node_links.h"

#include <QRegularExpression>
#include <QStringMatcher>
#include <QRandomGenerator>
#include <QUuid>

#include <array>
#include <initializer_list>

namespace corvane {

namespace {

constexpr qint64 maxDateMs = 8'640'000'000'000'000LL;

// A random version-4 UUID. The system source behind QUuid::createUuid costs a microsecond per
// id on some machines, a tenth of a large import; these ids name rows and guard nothing, so the
// securely seeded global generator serves.
QString freshId() {
  std::array<quint32, 4> words;
  QRandomGenerator::global()->fillRange(words.data(), words.size());
  // Picks one of the eight bytes of the last two words: byte(5) is words[3] shifted right by 8.
  const auto byte = [&](int i) { return static_cast<uchar>(words[2 + i / 4] >> (8 * (i % 4))); };
  // The masks set what a version-4 UUID fixes: the top four bits of the third group are 0100, and
  // the top two bits of the ninth byte are 10. The other 122 bits stay random.
  const QUuid uuid(words[0], static_cast<ushort>(words[1]), static_cast<ushort>(((words[1] >> 16) & 0x0fff) | 0x4000),
                   static_cast<uchar>((byte(0) & 0x3f) | 0x80), byte(1), byte(2), byte(3), byte(4), byte(5), byte(6),
                   byte(7));
  return uuid.toString(QUuid::WithoutBraces);
}

// The caller passes digits only, so overflow is what makes the conversion fail.
qint64 rangeNumber(const QString& digits) {
  bool ok = false;
  const qint64 value = digits.toLongLong(&ok);
  if (!ok) throw FormatException(QStringLiteral("The range number %1 does not fit in 64 bits").arg(digits));
  return value;
}

} // namespace

// The table is built on first use and then shared. Its keys are lower case, and appendIcons lowers
// the marker id to match. Several markers may share one icon, so an icon cannot be turned back
// into its marker.
const QHash<QString, QString>& xmindMarkerIcons() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const char* colour : {"red", "orange", "yellow", "blue", "purple"}) {
      t.insert(QStringLiteral("flag-") + QLatin1String(colour), QStringLiteral("flag"));
    }
    // Green is missing from the flag colours above because this flag becomes a check mark.
    t.insert(QStringLiteral("flag-green"), QStringLiteral("checkmark"));
    for (const char* colour : {"green", "red", "orange", "yellow", "blue", "purple"}) {
      t.insert(QStringLiteral("star-") + QLatin1String(colour), QStringLiteral("star"));
    }
    for (int i = 1; i <= 9; ++i) t.insert(QStringLiteral("priority-%1").arg(i), QStringLiteral("priority_%1").arg(i));
    t.insert(QStringLiteral("other-lightbulb"), QStringLiteral("idea"));
    t.insert(QStringLiteral("other-exclam"), QStringLiteral("important"));
    t.insert(QStringLiteral("other-coffee-cup"), QStringLiteral("coffee"));
    t.insert(QStringLiteral("other-smiley"), QStringLiteral("thumbs_up"));
    t.insert(QStringLiteral("other-sad"), QStringLiteral("thumbs_down"));
    t.insert(QStringLiteral("other-stop"), QStringLiteral("stop"));
    t.insert(QStringLiteral("other-bomb"), QStringLiteral("stop"));
    for (const char* task : {"task-start", "task-done", "task-todo", "task-inf"}) {
      t.insert(QLatin1String(task), QStringLiteral("checkmark"));
    }
    t.insert(QStringLiteral("task-quarter"), QStringLiteral("priority_4"));
    t.insert(QStringLiteral("task-half"), QStringLiteral("priority_5"));
    t.insert(QStringLiteral("task-3quar"), QStringLiteral("priority_7"));
    return t;
  }();
  return table;
}

// The range counts from 0 and includes both ends. With three attached ids, "(1,5)" is cut to 1 to
// 2 and gives the second and third. With no ids the end is -1, so the loop does not run; a text
// without a number pair gives an empty list as well.
QStringList xmindRangeMembers(const QString& rangeText, const QStringList& attachedIds) {
  static const QRegularExpression pair(QStringLiteral("\\((\\d+),(\\d+)\\)"));
  const QRegularExpressionMatch match = pair.match(rangeText);
  if (!match.hasMatch()) return {};
  const qint64 first = rangeNumber(match.captured(1));
  const qint64 last = std::min<qint64>(rangeNumber(match.captured(2)), attachedIds.size() - 1);
  QStringList members;
  for (qint64 i = first; i <= last; ++i) members.append(attachedIds[i]);
  return members;
}

// XMind can leave a warning text in place of the content, and importing that would give a useless
// map. A word such as "warning" is common in real maps, so a phrase has to be found too. The two
// may sit in different nodes: one titled "Warning" and another containing "cannot be opened
// normally" are enough to refuse the document.
void rejectXmindPlaceholder(const MapDocument& document) {
  // Matchers search without lower-casing a copy of every text.
  const auto matchers = [](std::initializer_list<const char16_t*> texts) {
    std::vector<QStringMatcher> list;
    for (const char16_t* text : texts) list.emplace_back(QString::fromUtf16(text), Qt::CaseInsensitive);
    return list;
  };
  static const std::vector<QStringMatcher> words = matchers({u"warning", u"warnung", u"attention", u"警告", u"경고"});
  static const std::vector<QStringMatcher> phrases =
      matchers({u"can not be opened normally", u"cannot be opened normally", u"xmind 8 update 3", u"永久性丢失",
                u"영구적으로 손실"});
  bool hasWord = false;
  bool hasPhrase = false;
  for (const MapNode& node : document.nodes) {
    const auto within = [&](const QStringMatcher& matcher) { return matcher.indexIn(node.text) >= 0; };
    // Once found, a flag stays set and its search is skipped for the remaining nodes.
    hasWord = hasWord || std::any_of(words.begin(), words.end(), within);
    hasPhrase = hasPhrase || std::any_of(phrases.begin(), phrases.end(), within);
    if (hasWord && hasPhrase) {
      throw FormatException(QStringLiteral(
          "XMind warning placeholder detected. Please open and resave this file in XMind 8 Update 3+ (or a newer "
          "XMind version), then import again."));
    }
  }
}

XmindAssembly::XmindAssembly(QString mapId, QDateTime importTime)
    : mapId_(std::move(mapId)), importTime_(std::move(importTime)) {}

// The same file id gives the same new id on each call, whether it is met first in a record or in a
// reference. An empty id identifies nothing, so each call gets its own fresh id and the table is
// left alone.
QString XmindAssembly::translate(const QString& xmindId) {
  if (xmindId.isEmpty()) return freshId();
  auto found = ids_.constFind(xmindId);
  if (found == ids_.constEnd()) found = ids_.insert(xmindId, freshId());
  return *found;
}

// Only looks up and adds nothing; an id that was never translated comes back unchanged.
QString XmindAssembly::translateKnown(const QString& xmindId) const { return ids_.value(xmindId, xmindId); }

// Gives a record its id and keeps ids unique within one kind. If two topics are both called "a",
// the first gets the translated id and the second a fresh one, so references to "a" lead to the
// first. Each kind has its own set, so a sheet called "a" does not count as a repeat of the topic.
QString XmindAssembly::recordId(Kind kind, const QString& xmindId) {
  if (xmindId.isEmpty()) return freshId();
  QSet<QString>& used = usedIds_[static_cast<int>(kind)];
  if (used.contains(xmindId)) return freshId();
  used.insert(xmindId);
  return translate(xmindId);
}

void XmindAssembly::checkTopicDepth(int depth) {
  if (depth > maxTopicDepth) {
    throw FormatException(nestingLimitMessage());
  }
}

MapNode XmindAssembly::newNode(const QString& id, const QString& sheetId, const std::optional<QString>& parentId,
                               NodeType nodeType, std::optional<qint64> timestampMs) const {
  MapNode node;
  node.id = id;
  node.mapId = mapId_;
  node.sheetId = sheetId;
  node.parentId = parentId;
  node.nodeType = nodeType;
  QDateTime time = importTime_;
  // A missing, zero or negative time stamp means the import time is used. One beyond the limit is
  // an error instead of being replaced, and the limit itself is still accepted.
  if (timestampMs && *timestampMs >= 1) {
    if (*timestampMs > maxDateMs) {
      throw FormatException(QStringLiteral("The time stamp %1 lies outside the range of dates").arg(*timestampMs));
    }
    time = QDateTime::fromMSecsSinceEpoch(*timestampMs);
  }
  node.createdAt = time;
  node.modifiedAt = time;
  return node;
}

void XmindAssembly::reserveNodes(qsizetype count) { nodes_.reserve(static_cast<size_t>(count)); }

void XmindAssembly::appendNode(MapNode node) {
  // A growing vector moves its elements only if the move cannot throw; otherwise it would copy
  // each node.
  static_assert(std::is_nothrow_move_constructible_v<MapNode>);
  // If an id occurs twice, the index keeps the first node, which is the one applySummary changes.
  // Positions are stored rather than pointers, because growth moves the nodes.
  if (!firstNodeIndex_.contains(node.id)) firstNodeIndex_.insert(node.id, static_cast<qsizetype>(nodes_.size()));
  nodes_.push_back(std::move(node));
}

// Turns an appended node into a summary. With no members, or a target that has not been appended,
// nothing changes and the node keeps its type.
void XmindAssembly::applySummary(const QString& targetId, const QStringList& memberIds) {
  if (memberIds.isEmpty()) return;
  const auto found = firstNodeIndex_.constFind(targetId);
  if (found == firstNodeIndex_.constEnd()) return;
  MapNode& target = nodes_[*found];
  target.nodeType = NodeType::summary;
  target.summaryOf = memberIds;
}

void XmindAssembly::appendBoundary(const QString& id, const QString& sheetId, QStringList memberIds,
                                   const QString& title) {
  MapBoundary boundary;
  boundary.id = id;
  boundary.mapId = mapId_;
  boundary.sheetId = sheetId;
  boundary.nodeIds = std::move(memberIds);
  // A title of blanks only leaves the boundary without a title.
  if (const QString trimmed = title.trimmed(); !trimmed.isEmpty()) boundary.title = trimmed;
  boundaries_.append(std::move(boundary));
}

void XmindAssembly::appendRelation(const QString& id, const QString& sheetId, QString sourceId, QString targetId,
                                   const QString& label) {
  MapRelation relation;
  relation.id = id;
  relation.mapId = mapId_;
  relation.sheetId = sheetId;
  relation.sourceId = std::move(sourceId);
  relation.targetId = std::move(targetId);
  if (const QString trimmed = label.trimmed(); !trimmed.isEmpty()) relation.label = trimmed;
  relations_.append(std::move(relation));
}

void XmindAssembly::appendSheet(const QString& id, const QString& rootNodeId, const QString& rootTitle,
                                const QString& sheetTitle, qint64 position) {
  // The first non-empty text wins: the root topic's title, the sheet's own title, then a number
  // counted from 1, so position 0 becomes "Sheet 1". Line breaks and runs of blanks shrink to
  // single spaces.
  QString title = rootTitle.simplified();
  if (title.isEmpty()) title = sheetTitle.simplified();
  if (title.isEmpty()) title = QStringLiteral("Sheet %1").arg(position + 1);
  sheets_.append(MapSheet{id, mapId_, title, rootNodeId, position});
}

// Balancing looks only at a root's own children, so it is given just those: handing it every
// node would copy the whole list once per sheet.
void XmindAssembly::balanceRootSides() {
  QHash<QString, std::vector<size_t>> childrenOfRoot;
  // Each root is entered before the nodes are scanned, so one pass finds the children of all
  // roots, even if a child was appended before its root.
  for (const MapSheet& sheet : sheets_) childrenOfRoot.insert(sheet.rootNodeId, {});
  for (size_t i = 0; i < nodes_.size(); ++i) {
    if (!nodes_[i].parentId) continue;
    const auto found = childrenOfRoot.find(*nodes_[i].parentId);
    if (found != childrenOfRoot.end()) found->push_back(i);
  }
  for (auto root = childrenOfRoot.cbegin(); root != childrenOfRoot.cend(); ++root) {
    QList<MapNode> children;
    for (const size_t i : root.value()) children.append(nodes_[i]);
    const QList<MapNode> balanced = balanceImportedRootSides(children, root.key());
    // Results are matched to the nodes by position, so balanceImportedRootSides has to return the
    // children in the order and number it was given. Only the side is copied back.
    for (size_t k = 0; k < root.value().size(); ++k) nodes_[root.value()[k]].positionSide = balanced[k].positionSide;
  }
}

MapDocument XmindAssembly::finish(const QString& fileName, QList<NamedStyle> namedStyles,
                                  MapDisplayOptions displayOptions) {
  // Has to come first, since it needs both the sheets and the nodes, which are moved away below.
  balanceRootSides();
  QList<MapNode> nodes;
  nodes.reserve(static_cast<qsizetype>(nodes_.size()));
  for (MapNode& node : nodes_) nodes.append(std::move(node));
  nodes_.clear();
  MapDocument document;
  document.id = mapId_;
  // Read before sheets_ is moved out two steps further on. The file name serves only when there is
  // no sheet.
  document.title = sheets_.isEmpty() ? titleFromFileName(fileName) : sheets_.first().title;
  document.sourceFormat = SourceFormat::xmind;
  document.createdAt = importTime_;
  document.modifiedAt = importTime_;
  document.sheets = std::move(sheets_);
  document.nodes = std::move(nodes);
  document.relations = std::move(relations_);
  document.boundaries = std::move(boundaries_);
  document.namedStyles = std::move(namedStyles);
  document.displayOptions = std::move(displayOptions);
  return document;
}

void XmindAssembly::appendIcons(QStringList& icons, const QString& markerId) {
  // Markers without an entry in the table are dropped silently.
  const auto found = xmindMarkerIcons().constFind(markerId.toLower());
  if (found != xmindMarkerIcons().constEnd()) icons.append(*found);
}

std::optional<QString> XmindAssembly::importedLink(const QString& link) {
  // Links with this prefix are XMind's own and are dropped; the rest are left to normaliseLink.
  if (link.startsWith(QLatin1String("xmind:"))) return std::nullopt;
  return normaliseLink(link);
}

QString XmindAssembly::plainNote(QString text) {
  // Windows line ends are reduced first, so that no carriage return is left behind. The break tags
  // go in after escaping, which would otherwise turn them into visible text.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  return escapeHtmlTextContent(text).replace(QLatin1Char('\n'), QLatin1String("<br>"));
}

std::optional<QString> XmindAssembly::importedImage(const QString& src) {
  // "xap:resources/a.png" becomes "resources/a.png", the path inside the archive. Other references
  // pass unchanged, and a bare prefix counts as no image.
  const QString ref = src.startsWith(QLatin1String("xap:")) ? src.mid(4) : src;
  if (ref.isEmpty()) return std::nullopt;
  return ref;
}

} // namespace corvane
