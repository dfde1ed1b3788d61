/*
 * Creates the labels of the analysis section once and refills them from the current readings. The
 * constructor, the path toggle and the change signals of both providers all lead to rebuild, which
 * reads the data anew, hides the whole widget when there is none and otherwise fills each label
 * from analysisInfoLines.
 */
#include "analysis/runs/overview/ui/analysis_info_panel.h"

#include "analysis/runs/journal/analysis_providers.h"
#include "analysis/runs/overview/analysis_info_lines.h"
#include "app/frame/plain_text.h"
#include "app/log/log.h"
#include "app/log/log_fields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

// The label starts empty and gets its text in rebuild; the key becomes its object name.
QLabel* line(const char* key, QWidget* parent) {
  auto* label = plainLabel({}, parent);
  label->setObjectName(QLatin1String(key));
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// A hidden label takes no room in the column, so an absent line leaves no gap; its old text may
// stay, as it is replaced before the label matters again.
void showLine(QLabel* label, const std::optional<QString>& text) {
  label->setVisible(text.has_value());
  if (text) label->setText(*text);
}

} // namespace

AnalysisInfoPanel::AnalysisInfoPanel(QString mapId, AnalysisInfoServices services, QWidget* parent)
    : QWidget(parent),
      mapId_(std::move(mapId)),
      services_(services),
      folder_(line("ca_info_folder", this)),
      pathToggle_(new QToolButton(this)),
      lenses_(line("ca_info_lenses", this)),
      model_(line("ca_info_model", this)),
      lastRun_(line("ca_info_last_run", this)),
      nodes_(line("ca_info_nodes", this)),
      stale_(line("ca_info_stale", this)),
      unreached_(line("ca_info_unreached", this)) {
  setObjectName(QStringLiteral("ca_info_analysis"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  auto* heading = plainLabel(QStringLiteral("Analysis"), this);
  heading->setObjectName(QStringLiteral("ca_info_heading"));
  QFont bold = heading->font();
  bold.setWeight(QFont::DemiBold);
  heading->setFont(bold);
  column->addWidget(heading);
  auto* folderRow = new QHBoxLayout;
  folderRow->setSpacing(8);
  // The folder takes the spare width, and the toggle stays level with the first line when a long
  // path wraps.
  folderRow->addWidget(folder_, 1);
  pathToggle_->setObjectName(QStringLiteral("ca_info_show_full_path"));
  pathToggle_->setAutoRaise(true);
  pathToggle_->setCursor(Qt::PointingHandCursor);
  connect(pathToggle_, &QToolButton::clicked, this, [this] { setShowFullPath(!showFullPath_); });
  folderRow->addWidget(pathToggle_, 0, Qt::AlignTop);
  column->addLayout(folderRow);
  for (QLabel* label : {lenses_, model_, lastRun_, nodes_, stale_, unreached_}) column->addWidget(label);
  // A run that grows, ends or is reverted while the info is open shows at once.
  const auto follow = [this](const QString& mapId) {
    // The providers signal for other maps too; those changes are ignored here.
    if (mapId == mapId_) rebuild();
  };
  connect(&services_.overviews, &MapReadingNotifier::changed, this, follow);
  connect(&services_.summaries, &MapReadingNotifier::changed, this, follow);
  // Comes last because it writes to labels that must already exist.
  rebuild();
}

void AnalysisInfoPanel::setShowFullPath(bool full) {
  showFullPath_ = full;
  rebuild();
}

void AnalysisInfoPanel::rebuild() {
  std::optional<AnalysisInfo> info;
  // The providers' reads are arguments of this call, so their failures are caught as well. Any
  // failure leaves info empty and hides the section as if there were no analysis, and no exception
  // escapes into Qt's signal delivery.
  try {
    info = readAnalysisInfo(services_.database, services_.current, services_.overviews.value(mapId_),
                            services_.summaries.value(mapId_));
  } catch (...) {
    Log::warn(QStringLiteral("[code-analysis] the map info could not read the analysis"),
              {ErrorKindLogField(QStringLiteral("err"), std::current_exception())});
  }
  setVisible(info.has_value());
  if (!info) return;
  const AnalysisInfoLines lines = analysisInfoLines(*info, showFullPath_);
  folder_->setText(lines.folder);
  // The tooltip has the full path even while only the folder name is shown.
  folder_->setToolTip(plainToolTip(info->overview.latestRun.rootPath));
  // The button names what a click will switch to, not the present state.
  pathToggle_->setText(showFullPath_ ? QStringLiteral("Show folder name") : QStringLiteral("Show full path"));
  lenses_->setText(lines.lenses);
  model_->setText(lines.model);
  lastRun_->setText(lines.lastRun);
  showLine(nodes_, lines.nodes);
  showLine(stale_, lines.stale);
  showLine(unreached_, lines.unreached);
}

} // namespace corvane
