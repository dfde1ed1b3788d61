#pragma once

#include "model/map_node.h"
#ifndef Q_MOC_RUN
#include "storage/schema/row_records.h"
#include "storage/sql/watched_query.h"
#endif

#include <QCoroTask>
#include <QDialog>

#include <functional>
#include <memory>

class QScrollArea;
class QToolButton;

namespace corvane {

class UrlLauncher;
class ExpandToggleButton;

namespace sql {
class Connection;
}

// What the panel reads beyond the node: the launcher its link opens through, and the database
// whose AI contribution rows of the node it lists (none lists none).
struct NodePropertiesServices {
  UrlLauncher& links;
  sql::Connection* database = nullptr;
  // Opens AI research on the node once the panel has closed. Empty: the research buttons are off.
  std::function<void()> research;
  // The analysis evidence section for the node (null when it cites no file). Empty: the evidence
  // paths are listed as plain lines.
  std::function<QWidget*(const MapNode& node, QWidget* parent)> evidenceSection;
};

// The read-only panel of everything attached to one node: link, evidence, tags, attributes,
// details, note and AI contributions. A node with none of them gets a compact form instead.
// A tap outside closes it; its research buttons close it and then open AI research.
class NodePropertiesPanel : public QDialog {
  Q_OBJECT
 public:
  NodePropertiesPanel(MapNode node, NodePropertiesServices services, bool showAiContributions,
                      QWidget* parent = nullptr);
  ~NodePropertiesPanel() override;

  bool isCompact() const { return compact_; }
  bool isMaximised() const { return maximised_; }
  void setMaximised(bool maximised);
  QScrollArea* body() const { return body_; }
  // Whether the panel closed through one of its research buttons.
  bool researchAsked() const { return researchAsked_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void setContributions(QList<schema::DbAiContribution> rows);
  void rebuild();
  void buildCompact();
  void buildFull();
  void placeInWindow();
  void scrollToContributions();
  QToolButton* researchButton(const QString& text, QWidget* body, bool filled);

  MapNode node_;
  NodePropertiesServices services_;
  bool showAiContributions_;
  bool compact_ = false;
  bool maximised_ = false;
  bool scrollPending_;
  bool researchAsked_ = false;
  QList<schema::DbAiContribution> contributions_;
  std::unique_ptr<sql::WatchedQuery<QList<schema::DbAiContribution>>> watch_;
  QScrollArea* body_ = nullptr;
};

// Shows the panel over `parent` and returns when it closed. With `showAiContributions` the
// contributions section is shown even when empty and scrolled into view once it is laid out.
QCoro::Task<> showNodeProperties(QWidget* parent, MapNode node, NodePropertiesServices services,
                                 bool showAiContributions = false);

} // namespace corvane
