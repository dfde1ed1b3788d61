#pragma once

#include "editor/screen/extend_from_code_offer.h"
#include "model/map_node.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace corvane {

// Features the node menus offer whose subsystems may not be part of this build yet: each holds the reason
// shown on its disabled entries, or nothing once the feature is there.
struct NodeFeatureGaps {
  // Set by the page when the editor was given no AI services: extending and research notes, and
  // chatting.
  std::optional<QString> extend;
  std::optional<QString> chat;
  std::optional<QString> findPapers = QStringLiteral("Finding papers is not available yet");
  std::optional<QString> sharing = QStringLiteral("Sharing is not available yet");

  static QString aiNotAvailable() { return QStringLiteral("AI is not available yet"); }
  static NodeFeatureGaps none() { return {std::nullopt, std::nullopt, std::nullopt, std::nullopt}; }
};

// Everything the context menu and the action bar of one node are built from, read when the menu opens or the
// bar is built.
struct NodeMenuInput {
  MapNode node;
  QList<MapNode> sheetNodes;
  bool isRoot = false;
  bool canPaste = false;
  ExtendFromCodeOffer extendFromCode;
  bool articleDataOn = false;
  // The sheet's nodes the analysis reported as no longer found in the project.
  QSet<QString> staleNodeIds;
  NodeFeatureGaps gaps;
};

} // namespace corvane
