#pragma once

#include "analysis/runs/setup/analyse_project_dialog_state.h"
#include "app/frame/owner_placed_dialog.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;

namespace corvane {

class AnalyseProjectDialogReasons;
class AnalysisModelRow;
class DepthChooser;
class EndpointPrivacyNotice;
class ExistingAnalysesNotice;
class ExpandToggleButton;
class FadingSwitch;
class FolderScanSummary;
class KeyedWidgetSlot;
class LensChooser;
class MapLanguageField;
class ProjectFolderField;
class RunEstimateLine;
class ScrollEdgeNotifier;
class SubprojectChooser;
class ToneLabel;

namespace runtimes {
class RuntimeProvisioner;
}

// What the dialog shows over itself, each given the dialog as the widget to stand in front of.
struct AnalyseProjectDialogOpeners {
  // The AI settings on their AI tab, in front of the dialog and not kept from use by it;
  // completes when they close.
  std::function<QCoro::Task<>(QWidget* over)> openAiSettings;
  // Starts `model`'s download into the runtime when one is given, then shows the runtime's
  // downloads sheet; completes when the sheet closes.
  std::function<QCoro::Task<>(QWidget* over, QString endpoint, QString runtimeId, std::optional<QString> model)>
      downloadModelAndShow;
  // The set-up flow of a runtime, for the set-up card's panel.
  std::function<runtimes::RuntimeProvisioner&(const QString& runtimeId)> provisioner;
};

// The map a start or "Open it" replaces the dialog by.
struct MapToOpen {
  QString mapId;
  QString title;
  bool operator==(const MapToOpen&) const = default;
};

// "Analyse a project": the modal dialog in which a new codebase analysis is set up. The title bar
// has the expand toggle and, while no runtime set-up runs, Close; under it a divider fades in
// once the body is scrolled from its top. The body holds the folder, its summary and
// sub-projects, the existing map, the lens, depth, language and model rows, the privacy texts, the
// estimate, the reasons and the start's problem; the action bar Stop and Analyse. While a set-up
// record is held the set-up card stands above the hidden form and the action bar goes. Every
// piece is built once and updated in place from the state's view; the estimate, the reasons and
// the start's problem are announced to assistive technology when they change.
class AnalyseProjectDialog : public OwnerPlacedDialog {
  Q_OBJECT
 public:
  static constexpr int kMostWidth = 688;
  // A window narrower than this opens the dialog filling it.
  static constexpr int kExpandedBelow = 600;

  AnalyseProjectDialog(AnalyseProjectDialogServices services, AnalyseProjectDialogOpeners openers,
                       QWidget* parent = nullptr);
  ~AnalyseProjectDialog() override;

  AnalyseProjectDialogState& state() { return *state_; }
  QScrollArea* body() const { return scroll_; }
  // The map the dialog was replaced by, once a start or "Open it" closed it.
  const std::optional<MapToOpen>& mapToOpen() const { return mapToOpen_; }

  void done(int result) override;
  void reject() override;

 protected:
  QSize normalSize(QSize area) const override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* buildForm();
  void render();
  void renderFrame(const AnalyseProjectDialogView& view);
  void announceChanges(const AnalyseProjectDialogView& view);
  void followWindowWidth();
  void openMap(QString mapId, QString title);

  struct GivenValues;

  AnalyseProjectDialogOpeners openers_;
  std::unique_ptr<GivenValues> given_;
  std::unique_ptr<AnalyseProjectDialogState> state_;
  std::optional<MapToOpen> mapToOpen_;
  // None until the user uses the toggle: the window's width decides meanwhile.
  std::optional<bool> chosenExpanded_;
  bool leaving_ = false;
  bool started_ = false;

  ExpandToggleButton* toggle_ = nullptr;
  QWidget* close_ = nullptr;
  FadingSwitch* divider_ = nullptr;
  ScrollEdgeNotifier* edges_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QWidget* setupHolder_ = nullptr;
  std::unique_ptr<KeyedWidgetSlot> setupCard_;
  QWidget* form_ = nullptr;
  ProjectFolderField* folderField_ = nullptr;
  FolderScanSummary* summary_ = nullptr;
  SubprojectChooser* subprojects_ = nullptr;
  ExistingAnalysesNotice* existing_ = nullptr;
  LensChooser* lenses_ = nullptr;
  DepthChooser* depth_ = nullptr;
  MapLanguageField* language_ = nullptr;
  AnalysisModelRow* modelRow_ = nullptr;
  std::unique_ptr<KeyedWidgetSlot> privacyNotice_;
  RunEstimateLine* estimate_ = nullptr;
  AnalyseProjectDialogReasons* reasons_ = nullptr;
  ToneLabel* startProblem_ = nullptr;
  QWidget* actionBar_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* analyse_ = nullptr;

  bool announcing_ = true;
  // What was last announced, so that only a change is.
  std::optional<QString> shownEstimate_;
  QString shownReasons_;
  std::optional<QString> shownStartProblem_;
};

// Shows the dialog over `from` until it closes; gives the map a start or "Open it" asked for.
QCoro::Task<std::optional<MapToOpen>> showAnalyseProjectDialog(QWidget* from, AnalyseProjectDialogServices services,
                                                                AnalyseProjectDialogOpeners openers);

} // namespace corvane
