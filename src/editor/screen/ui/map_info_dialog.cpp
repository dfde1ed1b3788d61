/*
 * Shows a map's format and counts and lets the user switch branch colours on or off. Free
 * functions build the widgets before the dialog's own members exist, and the constructor then
 * finds them by object name. A click pushes a command onto the map's history; the change notice
 * that follows has the document read again, and the labels and the box are set from it.
 */
#include "editor/screen/ui/map_info_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "app/frame/plain_text.h"
#include "app/log/app_error.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"
#include "editor/screen/branch_colours.h"
#include "model/commands/set_display_options_command.h"
#include "model/commands/undo_histories.h"
#include "storage/store/maps/map_document_provider.h"

namespace corvane {

namespace {

// An empty label for showFacts to fill. The name must match the one the constructor looks up, or
// findChild gives null and showFacts would use it.
QLabel* fact(const char* name) {
  auto* label = plainLabel();
  label->setObjectName(QLatin1String(name));
  return label;
}

// The section may be null and is then left out. Adding it to the column makes it a child of
// content, so it can be created without a parent.
QWidget* infoContent(QWidget* analysisSection) {
  auto* content = new QWidget;
  auto* colourBranches = new QCheckBox(QStringLiteral("Colour branches"));
  colourBranches->setObjectName(QStringLiteral("map-info-colour-branches"));
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(fact("map_info_format"));
  column->addWidget(fact("map_info_sheets"));
  column->addWidget(fact("map_info_nodes"));
  column->addSpacing(8);
  column->addWidget(colourBranches);
  auto* subtitle = new QLabel(QStringLiteral("One colour per main branch, on its lines and plain borders"));
  subtitle->setObjectName(QStringLiteral("map-info-colour-branches-subtitle"));
  subtitle->setWordWrap(true);
  subtitle->setContentsMargins(26, 0, 0, 0);
  QPalette muted = subtitle->palette();
  muted.setColor(QPalette::WindowText, muted.color(QPalette::PlaceholderText));
  subtitle->setPalette(muted);
  column->addWidget(subtitle);
  if (analysisSection) {
    column->addSpacing(8);
    column->addWidget(analysisSection);
  }
  return content;
}

QPushButton* closeButton() {
  auto* close = new QPushButton(QStringLiteral("Close"));
  close->setObjectName(QStringLiteral("map_info_close"));
  return close;
}

} // namespace

// The base class is initialised first, so mapId is still whole when analysisSection gets it,
// before the move into mapId_. The findChild calls likewise need the content already handed to
// AppDialog.
MapInfoDialog::MapInfoDialog(UndoHistories& histories, QString mapId, const MapDocument& document,
                             const AnalysisEditorHooks::InfoSectionFactory& analysisSection, QWidget* parent)
    : AppDialog({document.title, nullptr, infoContent(analysisSection ? analysisSection(mapId, nullptr) : nullptr),
                 {closeButton()}},
                parent),
      histories_(histories),
      mapId_(std::move(mapId)),
      format_(findChild<QLabel*>(QStringLiteral("map_info_format"))),
      sheets_(findChild<QLabel*>(QStringLiteral("map_info_sheets"))),
      nodes_(findChild<QLabel*>(QStringLiteral("map_info_nodes"))),
      colourBranches_(findChild<QCheckBox*>(QStringLiteral("map-info-colour-branches"))) {
  setObjectName(QStringLiteral("map_info_dialog"));
  connect(findChild<QPushButton*>(QStringLiteral("map_info_close")), &QPushButton::clicked, this, &QDialog::accept);
  // The signal is clicked, not toggled: showFacts calls setChecked, which can emit toggled but not
  // clicked, so showing a document does not push another command.
  connect(colourBranches_, &QCheckBox::clicked, this, &MapInfoDialog::toggleColourBranches);
  connect(&histories_.documents(), &MapDocumentProvider::changed, this, [this](const QString& changedMap) {
    if (changedMap != mapId_) return;
    try {
      showFacts(histories_.documents().document(mapId_));
    } catch (...) {
      // The screen under the dialog says the map cannot be read; the dialog keeps what it showed.
    }
  });
  showFacts(document);
}

void MapInfoDialog::showFacts(const MapDocument& document) {
  format_->setText(QStringLiteral("Format: ") + enumName(document.sourceFormat));
  sheets_->setText(QStringLiteral("Sheets: ") + QString::number(document.sheets.size()));
  nodes_->setText(QStringLiteral("Nodes: ") + QString::number(document.nodes.size()));
  // Any stored edge colours count as on, whether or not they came from branchPalette().
  colourBranches_->setChecked(!document.displayOptions.edgeColorConfiguration.isEmpty());
}

void MapInfoDialog::toggleColourBranches() {
  MapDocument current;
  try {
    current = histories_.documents().document(mapId_);
  } catch (...) {
    Log::warn(QStringLiteral("[map] could not read the map to colour its branches"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
    return;
  }
  const MapDisplayOptions before = current.displayOptions;
  // The direction comes from the stored options, not from the box: with no colours,
  // branchPalette() is set; with three, the list becomes empty. Colours from elsewhere are not
  // restored by ticking the box again, only by undo, for which the command is given before.
  const bool on = before.edgeColorConfiguration.isEmpty();
  const MapDisplayOptions after = before.withEdgeColors(on ? branchPalette() : QStringList());
  histories_.history(mapId_).push(std::make_shared<SetDisplayOptionsCommand>(histories_.database(), mapId_, before,
                                                                             after, QStringLiteral("Colour branches")));
}

} // namespace corvane
