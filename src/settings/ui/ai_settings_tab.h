#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class AiProviderSettingsState;
class ConnectionDiagnosticsCard;
class EmbeddingProgressNotifier;
class GrowingBlock;
class MessageBarHost;
class SettingsSaveScreen;
class TokenUsageCounter;
class UrlLauncher;

// What the AI tab shows beside the form state; each may be none, which leaves out what needs it.
struct AiSettingsTabInputs {
  MessageBarHost* messages = nullptr;
  // This run's hosted-provider token counts and the pricing links: the "Cost and size" panel.
  TokenUsageCounter* usage = nullptr;
  UrlLauncher* urlLauncher = nullptr;
  // The application's embedding progress, shown under "Embedding model" while a task runs.
  EmbeddingProgressNotifier* embeddingProgress = nullptr;
  // Whether the screen can show a runtime's model downloads; without it "Downloads" says so.
  bool downloadsSheet = false;
};

// The AI tab's controls over the provider form state: the provider picker, the address and key
// blocks, the model selector and the connection test. It edits the state only; Save stores it.
class AiSettingsTab : public QWidget {
  Q_OBJECT
 public:
  AiSettingsTab(AiProviderSettingsState& state, SettingsSaveScreen& screen, AiSettingsTabInputs inputs,
                QWidget* parent = nullptr);

  // Shows what is wrong under each field; false when anything is.
  bool checkForm();

 private:
  void buildPicker();
  void buildModelRow(QVBoxLayout* column);
  void buildCostAndSize(QVBoxLayout* column);
  void buildEmbeddingAndContext(QVBoxLayout* column);
  // The privacy notice and the cost panel are made for one provider and address: remade on a change.
  void refreshProviderViews();
  void onProviderActivated(int index);
  void onModelActivated(int index);
  void testConnection();
  void refresh();
  void refreshModel();
  void refreshDownloads();
  void openDownloads();
  void refreshChecks();
  // What Save will fetch for a local model the runtime lacks, or where the user must fetch it.
  void refreshDownloadHints(const std::optional<QString>& size);

  AiProviderSettingsState& state_;
  SettingsSaveScreen& screen_;
  AiSettingsTabInputs inputs_;
  QString providerViewsKey_;
  // Once a check has run, each edit checks again, so a mended field loses its message.
  bool checked_ = false;
  int pickerGeneration_ = 0;

  QHBoxLayout* pickerRow_ = nullptr;
  QPointer<QComboBox> picker_;
  GrowingBlock* addressBlock_ = nullptr;
  QLineEdit* baseUrlField_ = nullptr;
  QLabel* baseUrlError_ = nullptr;
  QCheckBox* requiresKey_ = nullptr;
  GrowingBlock* keyBlock_ = nullptr;
  QLineEdit* apiKeyField_ = nullptr;
  QToolButton* showKey_ = nullptr;
  QLabel* apiKeyError_ = nullptr;
  QLabel* unreadableKey_ = nullptr;
  QWidget* workspaceBlock_ = nullptr;
  QLineEdit* workspaceField_ = nullptr;
  QToolButton* reloadModels_ = nullptr;
  QWidget* downloads_ = nullptr;
  QLabel* downloadsBadge_ = nullptr;
  // Polls the unfinished downloads while there are any, so the badge counts down.
  QTimer* downloadsPoll_ = nullptr;
  QWidget* modelLoading_ = nullptr;
  QLineEdit* modelField_ = nullptr;
  QLabel* modelListError_ = nullptr;
  QComboBox* modelDropdown_ = nullptr;
  QLabel* modelError_ = nullptr;
  QLabel* modelHint_ = nullptr;
  QLabel* saveHint_ = nullptr;
  QLabel* remoteHint_ = nullptr;
  QLabel* notOffered_ = nullptr;
  QVBoxLayout* noticeHolder_ = nullptr;
  QWidget* notice_ = nullptr;
  QWidget* hostedAddress_ = nullptr;
  QLabel* hostedAddressText_ = nullptr;
  QPushButton* testButton_ = nullptr;
  QWidget* costSection_ = nullptr;
  QVBoxLayout* costHolder_ = nullptr;
  QWidget* costPanel_ = nullptr;
  QCheckBox* redact_ = nullptr;
  QComboBox* embeddingModel_ = nullptr;
  QPushButton* recompute_ = nullptr;
  QCheckBox* useMapContext_ = nullptr;
  ConnectionDiagnosticsCard* card_ = nullptr;
};

} // namespace corvane
