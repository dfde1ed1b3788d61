#pragma once

#include "model/map_document.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

namespace corvane {

// The marker id (lower case) to icon name table shared by both content forms.
const QHash<QString, QString>& xmindMarkerIcons();

// The member ids named by the first "(first,last)" pair of a range text: the attached entries at
// those 0-based positions, inclusive, stopping at the end of the list. Ids are returned as
// written; callers translate them. Throws a FormatException for a number past 64 bits.
QStringList xmindRangeMembers(const QString& rangeText, const QStringList& attachedIds);

// Throws the placeholder refusal for the stub document older versions save in place of the map.
void rejectXmindPlaceholder(const MapDocument& document);

// The working state of one read of XMind content: the id map and the four record lists, built
// in reading order and assembled into a document at the end. Both content readers share it.
class XmindAssembly {
 public:
  static constexpr int maxTopicDepth = 512;

  XmindAssembly(QString mapId, QDateTime importTime);

  const QString& mapId() const { return mapId_; }

  // The new id of an XMind id, entered on first sight; a fresh id for an empty one.
  QString translate(const QString& xmindId);
  // The new id when the map holds one, else the XMind id as written.
  QString translateKnown(const QString& xmindId) const;
  bool isKnown(const QString& xmindId) const { return ids_.contains(xmindId); }
  // The id of a record (sheet, topic, relation or boundary): the translation for the first record
  // of its kind with that XMind id, a fresh id for later ones so no row overwrites another.
  enum class Kind { sheet, topic, relation, boundary };
  QString recordId(Kind kind, const QString& xmindId);

  // Throws the nesting refusal for a topic deeper than maxTopicDepth (a root is depth 0).
  static void checkTopicDepth(int depth);

  // A node with the defaults of an imported topic; the caller fills in what the topic gives.
  MapNode newNode(const QString& id, const QString& sheetId, const std::optional<QString>& parentId,
                  NodeType nodeType, std::optional<qint64> timestampMs) const;
  void reserveNodes(qsizetype count);
  void appendNode(MapNode node);
  // Marks the first node with `targetId` as a summary of the members (none: no effect).
  void applySummary(const QString& targetId, const QStringList& memberIds);
  void appendBoundary(const QString& id, const QString& sheetId, QStringList memberIds, const QString& title);
  void appendRelation(const QString& id, const QString& sheetId, QString sourceId, QString targetId, const QString& label);
  void appendSheet(const QString& id, const QString& rootNodeId, const QString& rootTitle, const QString& sheetTitle,
                   qint64 position);

  MapDocument finish(const QString& fileName, QList<NamedStyle> namedStyles, MapDisplayOptions displayOptions);

  // Icons of the marker ids, in order, unknown ones dropped.
  static void appendIcons(QStringList& icons, const QString& markerId);
  // A link as written unless it points inside an XMind document; then through the link rules.
  static std::optional<QString> importedLink(const QString& link);
  // Plain note text as note markup: escaped, each line break a "<br>".
  static QString plainNote(QString text);
  // The image reference without its "xap:" prefix; none when nothing remains.
  static std::optional<QString> importedImage(const QString& src);

 private:
  void balanceRootSides();

  QString mapId_;
  QDateTime importTime_;
  QHash<QString, QString> ids_;
  QSet<QString> usedIds_[4];
  QHash<QString, qsizetype> firstNodeIndex_;
  QList<MapSheet> sheets_;
  std::vector<MapNode> nodes_;  // grows by moving, where a QList of nodes would copy them
  QList<MapRelation> relations_;
  QList<MapBoundary> boundaries_;
};

} // namespace corvane
