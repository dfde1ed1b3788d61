#pragma once

#include "model/map_document.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace corvane {

// One node of a template's tree.
struct TemplateOutline {
  QString title;
  std::optional<QString> note;
  QList<TemplateOutline> children;
};

// The picture shown before a template's title; the screen draws it.
enum class TemplateIcon { schoolCap, compass, openBook, forkingRoute };

struct MapTemplate {
  QString id;
  QString title;
  QString description;
  TemplateIcon icon;
  // A new document, with new ids and times, on every call.
  std::function<MapDocument()> builder;
};

// The four built-in templates: study, tour, reading, decision.
const QList<MapTemplate>& mapTemplates();

// A native map of one sheet whose nodes follow `root` depth first (each node before its
// children, siblings in order), none of them placed. Notes are wrapped in one paragraph as they
// are. One "now" and fresh random ids for the map, the sheet and every node.
MapDocument buildTemplateDocument(const QString& mapTitle, const TemplateOutline& root);

// A new map with one sheet and a root node, all titled `name`.
MapDocument newMapDocument(const QString& name);

// The name without surrounding white space, or nothing when that leaves it empty.
std::optional<QString> trimmedMapName(const QString& entered);

} // namespace corvane
