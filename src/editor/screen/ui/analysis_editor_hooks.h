#pragma once

#include "editor/actions/ui/node_field_actions.h"
#include "editor/screen/ui/menu_entry.h"
#include "model/map_node.h"

#include <QCoroTask>
#include <QList>
#include <QPalette>
#include <QString>

#include <functional>

class QWidget;

namespace corvane {

class AnalysisLiveState;
class ExtendFromCodeRegistry;

// What the codebase analysis puts into the map editor, filled by the composition root; the editor
// links no analysis library and calls only these. Each slot left empty leaves the editor as it is
// without an analysis: no status area, no analysis section, no marks dialog, no analysis entries.
struct AnalysisEditorHooks {
  // Whether an analysis is at work and on which sheet; the canvas pages read it again whenever it
  // signals `changed`. Null: nothing ever runs.
  const AnalysisLiveState* liveState = nullptr;

  // The opener of the extend-from-code dialog, the lookup of a map's project folder and the
  // notice of a job that holds the model. Null: "Extend from code" is never offered.
  ExtendFromCodeRegistry* extendFromCode = nullptr;

  // Wraps the canvas page of (map, sheet) in the analysis status area (run panel, banner,
  // starting card below it) and returns the wrapper, which takes the page as its child; the
  // editor places the wrapper where the page would stand. Empty: the page stands alone.
  using StatusAreaFactory =
      std::function<QWidget*(const QString& mapId, const QString& sheetId, QWidget* canvasPage)>;
  StatusAreaFactory statusArea;

  // The chips under the map's title (its latest analysis, a run going), parented to `parent`;
  // the chips hide themselves while there is nothing to show. Empty: no chips.
  using TitleChipsFactory = std::function<QWidget*(const QString& mapId, QWidget* parent)>;
  TitleChipsFactory titleChips;

  // The analysis section at the end of the map info for the map, parented to `parent`; null (or
  // hidden) while the map has no analysis. Empty: the map info has no analysis section.
  using InfoSectionFactory = std::function<QWidget*(const QString& mapId, QWidget* parent)>;
  InfoSectionFactory infoSection;

  // The evidence section of a node's properties panel (its files, each opened without running
  // it), parented to `parent`; null when the node cites no file. Empty: the panel lists the
  // evidence paths as plain lines.
  using EvidenceSectionFactory = std::function<QWidget*(const MapNode& node, QWidget* parent)>;
  EvidenceSectionFactory evidenceSection;

  // The dialog behind "Why is this marked?": the node's title, whether extending from code is
  // ready, its marks; gives the chosen action. Empty: the page says the marks cannot be shown.
  AnalysisMarksDialog marksDialog;

  // The analysis entries of "Map AI actions" for the map and its shown sheet, with their
  // disabled reasons, drawn in `palette`; the editor puts a divider before them. Empty, or no
  // entry (a map without an analysis project): the menu has no analysis part.
  using MenuEntriesFactory =
      std::function<QList<MenuEntry>(const QString& mapId, const QString& sheetId, const QPalette& palette)>;
  MenuEntriesFactory menuEntries;

  // Runs the analysis entry `key` chosen in that menu over `from`, showing its refusal itself;
  // `showSheet` asks the editor to switch to a sheet once it exists (an analysis of another lens
  // creates one). Completes once the action has run.
  using MenuActionRunner = std::function<QCoro::Task<>(QWidget* from, QString mapId, QString sheetId, QString key,
                                                        std::function<void(QString sheetId)> showSheet)>;
  MenuActionRunner runMenuAction;
};

} // namespace corvane
