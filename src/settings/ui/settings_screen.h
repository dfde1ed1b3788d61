#pragma once

#include "settings/ai/ai_provider_settings_state.h"

#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class DataDirectorySetting;
class FilePicker;
class MessageBarHost;
class PlainPreferences;
class SegmentedChoice;
class TextScaleNotifier;
class ThemeModeNotifier;

enum class SettingsTab { ai, data, security, display, about };
QString enumName(SettingsTab tab);
QString settingsTabLabel(SettingsTab tab);

// How a move of the database to another folder ended.
enum class DatabaseMoveResult { moved, adoptedExisting, notMoved };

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
  // Moves (or re-points) the database from one folder to another, showing its own screen.
  std::function<QCoro::Task<DatabaseMoveResult>(QString from, QString to)> moveDatabase;
  // Leaves the settings screen.
  std::function<void()> close;
  // The AI provider section's services; the screen adds the data directory, the messages and
  // whether it is the page shown.
  AiProviderSettingsServices aiProvider;
};

// The one settings screen: AI, Data, Security, Display and About tabs, with Save.
class SettingsScreen : public QWidget {
  Q_OBJECT
 public:
  SettingsScreen(SettingsScreenServices services, std::optional<SettingsTab> openOn = std::nullopt,
                 QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  QLineEdit* dataDirectoryField() const { return dataField_; }
  AiProviderSettingsState* aiProvider() const { return aiProvider_; }
  bool isSaving() const { return saving_; }

  // Stores the data-directory choice (moving the database when it names another folder).
  QCoro::Task<> save();

 private:
  QWidget* buildAiTab();
  QWidget* buildDataTab();
  QWidget* buildDisplayTab();
  void setSaving(bool saving);
  void tell(const QString& message);

  SettingsScreenServices services_;
  AiProviderSettingsState* aiProvider_ = nullptr;
  QTabWidget* tabs_;
  QLineEdit* dataField_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QWidget* savingRing_ = nullptr;
  SegmentedChoice* themeChoice_ = nullptr;
  SegmentedChoice* textSizeChoice_ = nullptr;
  bool saving_ = false;
};

// The offered text sizes; -1 when `factor` is none of them.
int textSizeSegment(double factor);

} // namespace corvane
