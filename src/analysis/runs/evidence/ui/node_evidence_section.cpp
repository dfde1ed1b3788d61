/*
 * Rebuilds the list of evidence rows each time a node is set and keeps the rows' messages outside
 * the rows, keyed by stored path. A row reports its message through a callback into that state,
 * and the next rebuild for the same node hands it back to the new row. The project folder reaches
 * the rows only when it exists on disk; otherwise they are built without one and the reason line
 * is shown.
 */
#include "analysis/runs/evidence/ui/node_evidence_section.h"

#include "analysis/runs/evidence/evidence_path.h"
#include "analysis/runs/evidence/ui/evidence_file_row.h"
#include "app/frame/plain_text.h"
#include "view/canvas/analysis_marks.h"

#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

bool isKnownProjectFolder(const std::optional<QString>& folder) {
  if (!folder) return false;
  // The file "probe" need not exist. A one-segment path resolves with the cleaned folder itself as
  // folderToReveal, so "/p/" is tested as "/p", and a relative folder gives no result.
  const auto probe = resolveEvidencePath(*folder, QStringLiteral("probe"));
  return probe && QFileInfo(probe->folderToReveal).isDir();
}

NodeEvidenceSection::NodeEvidenceSection(EvidenceServices services, QWidget* parent)
    : QWidget(parent), services_(services) {
  setObjectName(QStringLiteral("node-evidence-section"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(4);

  auto* title = new QLabel(QStringLiteral("Evidence"), this);
  QFont font = title->font();
  font.setCapitalization(QFont::SmallCaps);
  font.setWeight(QFont::Bold);
  title->setFont(font);
  title->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(title);

  rowColumn_ = new QVBoxLayout;
  rowColumn_->setSpacing(0);
  column->addLayout(rowColumn_);

  reason_ = new QLabel(
      QStringLiteral("The project folder is not known on this computer, so the files cannot be opened from here."), this);
  reason_->setObjectName(QStringLiteral("node-evidence-reason"));
  reason_->setWordWrap(true);
  reason_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(reason_);
  setVisible(false);
}

void NodeEvidenceSection::setNode(const MapNode& node, std::optional<QString> projectFolder) {
  clearRows();
  // Messages belong to one node: another node may cite the same path, and must not start with this
  // one's message.
  if (node.id != nodeId_) state_.messages.clear();
  nodeId_ = node.id;

  const QStringList paths = evidenceOf(node);
  folderKnown_ = isKnownProjectFolder(projectFolder);
  const std::optional<QString> folder = folderKnown_ ? projectFolder : std::nullopt;
  // Collects only messages whose path the node still cites; replacing the state with it after the
  // loop drops the rest.
  QHash<QString, QString> kept;
  for (const QString& path : paths) {
    const QString message = state_.messages.value(path);
    if (!message.isEmpty()) kept.insert(path, message);
    auto* row = new EvidenceFileRow(
        path, folder, services_, message,
        [this](const QString& stored, const QString& text) {
          if (text.isEmpty()) state_.messages.remove(stored);
          else state_.messages.insert(stored, text);
        },
        this);
    rowColumn_->addWidget(row);
    rows_.append(row);
  }
  state_.messages = std::move(kept);
  reason_->setVisible(!folderKnown_);
  setVisible(!paths.isEmpty());
}

void NodeEvidenceSection::clearRows() {
  // Deleted at once, which also takes each row out of the layout before new ones are added.
  for (EvidenceFileRow* row : rows_) delete row;
  rows_.clear();
}

} // namespace corvane
