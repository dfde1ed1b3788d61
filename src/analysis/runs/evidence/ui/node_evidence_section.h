#pragma once

#include "analysis/runs/evidence/ui/evidence_services.h"
#include "model/map_node.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QVBoxLayout;

namespace corvane {

class EvidenceFileRow;

// The messages shown under evidence rows, by stored path, kept while the node is rebuilt.
struct EvidencePanelState {
  QHash<QString, QString> messages;
};

// The project files an analysed node was drawn from, under its own "Evidence" heading; hidden for
// a node that cites none. Files open only while the map's project folder is there on this
// computer; otherwise a line says why the rows cannot open anything.
class NodeEvidenceSection : public QWidget {
  Q_OBJECT
 public:
  explicit NodeEvidenceSection(EvidenceServices services, QWidget* parent = nullptr);

  // Shows `node`'s evidence, read under `projectFolder` (the map's analysed folder, or none).
  void setNode(const MapNode& node, std::optional<QString> projectFolder);

  const QList<EvidenceFileRow*>& rows() const { return rows_; }
  bool folderKnown() const { return folderKnown_; }

 private:
  void clearRows();

  EvidenceServices services_;
  EvidencePanelState state_;
  QString nodeId_;
  bool folderKnown_ = false;
  QVBoxLayout* rowColumn_ = nullptr;
  QLabel* reason_ = nullptr;
  QList<EvidenceFileRow*> rows_;
};

// Whether files can be read under `folder`: a well-formed absolute folder that is there.
bool isKnownProjectFolder(const std::optional<QString>& folder);

} // namespace corvane
