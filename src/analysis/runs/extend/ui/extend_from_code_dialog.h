#pragma once

#include "analysis/runs/extend/extend_from_code_dialog_state.h"
#include "app/frame/app_dialog.h"
#include "model/map_document.h"
#include "model/map_node.h"
#include "settings/ai_settings.h"

#include <QCoroTask>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace corvane {

class BusyButton;

// "Extend from code" for one analysed node: progress while the model reads the code, then what would be
// added, updated or kept as the user wrote it, and Accept. Its state's first run starts once it is shown;
// closing it in any way ends the run and the session.
class ExtendFromCodeDialog : public AppDialog {
  Q_OBJECT
 public:
  ExtendFromCodeDialog(ExtendFromCodeDialogServices services, const MapDocument& map, QString sheetId,
                       const MapNode& node, QWidget* parent = nullptr);
  ~ExtendFromCodeDialog() override;

  ExtendFromCodeDialogState& state() { return *state_; }

  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  ExtendFromCodeDialog(ExtendFromCodeDialogServices services, const MapDocument& map, const MapNode& node,
                       QScrollArea* scroll, QWidget* parent);
  void rebuild();
  QWidget* bodyWidget();
  QWidget* answerWidget(const ManualAnswer& answer);
  QWidget* proposalList(const ManualProposals& proposals);
  QWidget* refusalBlock(const QString& text);
  QWidget* waitingBlock();

  ExtendFromCodeDialogState* state_;
  QScrollArea* scroll_;
  QWidget* body_ = nullptr;
  QPushButton* cancel_ = nullptr;
  BusyButton* accept_ = nullptr;
  bool started_ = false;
  std::function<void(QWidget* from)> runDiagnostics_;
};

// What opening the dialog needs: the settings the consent reads, and the state's services for one node.
struct ExtendFromCodeOpenServices {
  std::function<AiSettings()> aiSettings;
  std::function<ExtendFromCodeDialogServices(const MapDocument& map, const MapNode& node, const QString& sheetId)> dialog;
};

// Asks first whether the code may leave the computer; on yes, while `context` lives, shows the dialog for
// the node and completes when it closes.
QCoro::Task<> openExtendFromCodeDialog(ExtendFromCodeOpenServices services, QWidget* context, MapDocument map,
                                       MapNode node, QString sheetId);

} // namespace corvane
