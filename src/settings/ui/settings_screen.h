#pragma once

#include "settings/ai/ai_provider_settings_state.h"
#include "settings/ai/settings_save_screen.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class AiSettingsTab;
class DataDirectorySetting;
class EmbeddingProgressNotifier;
class FilePicker;
class MessageBarHost;
class PlainPreferences;
class SegmentedChoice;
class TextScaleNotifier;
class ThemeModeNotifier;
class TokenUsageCounter;
class UrlLauncher;

enum class SettingsTab { ai, data, security, display, about };
QString enumName(SettingsTab tab);
QString settingsTabLabel(SettingsTab tab);

// What the settings screen needs from the application around it.
struct SettingsScreenServices {
  ThemeModeNotifier* theme = nullptr;
  TextScaleNotifier* textScale = nullptr;
  DataDirectorySetting* dataDirectory = nullptr;
  PlainPreferences* preferences = nullptr;
  FilePicker* filePicker = nullptr;
  MessageBarHost* messages = nullptr;
  // The default data directory, shown as the hint of an empty field.
  std::function<QString()> defaultDataDirectory;
  // The body of the Security and About tabs.
  std::function<QWidget*()> securityPanel;
  std::function<QWidget*()> aboutTab;
  // The article-data section, last on the AI tab; empty leaves it out.
  std::function<QWidget*()> articleDataSection;
  // Moves (or re-points) the database from one folder to another, showing its own screen.
  std::function<QCoro::Task<DatabaseMoveResult>(QString from, QString to)> moveDatabase;
  // Leaves the settings screen.
  std::function<void()> close;
  // Opens the AI tab again on a new settings screen, which runs the connection test once shown;
  // called after this one has closed.
  std::function<void()> reopenToTestConnection;
  // The local-runtime sheets, each shown over `parent` until the user closes it; empty shows none.
  std::function<QCoro::Task<>(QWidget* parent, QString runtimeId, QString baseUrl, QString model)> showSetupSheet;
  std::function<QCoro::Task<>(QWidget* parent, QString baseUrl, QString runtimeId)> showDownloadsSheet;
  // The AI tab's "Cost and size" panel: this run's hosted-provider token counts and the pricing
  // links (http and https only); without both the panel is left out.
  TokenUsageCounter* tokenUsage = nullptr;
  UrlLauncher* urlLauncher = nullptr;
  // The application's embedding progress, shown on the AI tab while a task runs; none hides it.
  EmbeddingProgressNotifier* embeddingProgress = nullptr;
  // The AI provider section's services; the screen adds the data directory, the messages and
  // whether it is the page shown.
  AiProviderSettingsServices aiProvider;
};

// The one settings screen: AI, Data, Security, Display and About tabs, with Save.
class SettingsScreen : public QWidget, private SettingsSaveScreen {
  Q_OBJECT
 public:
  // With `testOnOpen` the AI tab runs the connection test after the first frame and scrolls its
  // card into view.
  SettingsScreen(SettingsScreenServices services, std::optional<SettingsTab> openOn = std::nullopt,
                 QWidget* parent = nullptr, bool testOnOpen = false);
  ~SettingsScreen() override;

  QTabWidget* tabs() const { return tabs_; }
  QLineEdit* dataDirectoryField() const { return dataField_; }
  AiProviderSettingsState* aiProvider() const { return aiProvider_; }
  bool isSaving() const { return aiProvider_->fields().saving; }

  // The save flow of the AI provider settings and the data-directory choice.
  QCoro::Task<> save();

 private:
  QWidget* buildAiTab();
  QWidget* buildDataTab();
  QWidget* buildDisplayTab();
  void showSaving();
  void scrollToConnectionTest();
  void showEvent(QShowEvent* event) override;

  bool isTopMost() const override;
  bool checkForm() override;
  QCoro::Task<bool> askCloudConsent(ProviderPreset preset) override;
  QCoro::Task<> showSetupSheet(QString runtimeId, QString baseUrl, QString model) override;
  QCoro::Task<> showDownloadsSheet(QString baseUrl, QString runtimeId) override;
  QCoro::Task<DatabaseMoveResult> moveDatabase(QString from, QString to) override;
  void showMessage(const QString& text) override;
  void leave() override;
  AfterSaveNotices afterSaveNotices() override;

  SettingsScreenServices services_;
  AiProviderSettingsState* aiProvider_ = nullptr;
  QTabWidget* tabs_;
  QScrollArea* aiBody_ = nullptr;
  bool scrollToTestOnShow_ = false;
  AiSettingsTab* aiTab_ = nullptr;
  QLineEdit* dataField_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QWidget* savingRing_ = nullptr;
  SegmentedChoice* themeChoice_ = nullptr;
  SegmentedChoice* textSizeChoice_ = nullptr;
};

// The offered text sizes; -1 when `factor` is none of them.
int textSizeSegment(double factor);

} // namespace corvane
