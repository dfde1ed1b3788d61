#pragma once

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace corvane {

class AiProviderSettingsState;
class ConnectionDiagnosticsCard;
class MessageBarHost;
class SettingsSaveScreen;

// The AI tab's controls over the provider form state: the provider picker, the address and key
// blocks, the model selector and the connection test. It edits the state only; Save stores it.
class AiSettingsTab : public QWidget {
  Q_OBJECT
 public:
  AiSettingsTab(AiProviderSettingsState& state, SettingsSaveScreen& screen, MessageBarHost* messages,
                QWidget* parent = nullptr);

  // Shows what is wrong under each field; false when anything is.
  bool checkForm();

 private:
  void buildPicker();
  void onProviderActivated(int index);
  void onModelActivated(int index);
  void testConnection();
  void refresh();
  void refreshModel();
  void refreshChecks();

  AiProviderSettingsState& state_;
  SettingsSaveScreen& screen_;
  // Once a check has run, each edit checks again, so a mended field loses its message.
  bool checked_ = false;
  int pickerGeneration_ = 0;

  QHBoxLayout* pickerRow_ = nullptr;
  QPointer<QComboBox> picker_;
  QWidget* addressBlock_ = nullptr;
  QLineEdit* baseUrlField_ = nullptr;
  QLabel* baseUrlError_ = nullptr;
  QCheckBox* requiresKey_ = nullptr;
  QWidget* keyBlock_ = nullptr;
  QLineEdit* apiKeyField_ = nullptr;
  QToolButton* showKey_ = nullptr;
  QLabel* apiKeyError_ = nullptr;
  QLabel* unreadableKey_ = nullptr;
  QWidget* workspaceBlock_ = nullptr;
  QLineEdit* workspaceField_ = nullptr;
  QToolButton* reloadModels_ = nullptr;
  QWidget* modelLoading_ = nullptr;
  QLineEdit* modelField_ = nullptr;
  QLabel* modelListError_ = nullptr;
  QComboBox* modelDropdown_ = nullptr;
  QLabel* modelError_ = nullptr;
  QLabel* modelHint_ = nullptr;
  QLabel* notOffered_ = nullptr;
  QPushButton* testButton_ = nullptr;
  ConnectionDiagnosticsCard* card_ = nullptr;
};

} // namespace corvane
