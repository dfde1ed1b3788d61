#pragma once

#include "ai/providers/provider_catalogue.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace corvane {

// How a move of the database to another folder ended.
enum class DatabaseMoveResult { moved, adoptedExisting, notMoved };

// What a save may show after the settings screen has closed: the application's message bar and
// the way back into the settings. None of it refers to the screen.
struct AfterSaveNotices {
  // Shows `text` with one action; the returned object lives while the message is shown.
  std::function<QPointer<QObject>(const QString& text, const QString& actionLabel, std::function<void()> action)> show;
  // Closes that message, unless another one has taken its place.
  std::function<void(QObject* message)> close;
  // Opens the settings screen again on the AI tab.
  std::function<void()> reopenSettings;
};

// The screen steps of a save, which the settings screen shows and tests script. A step that waits
// ends when the user answers or closes what it showed. The screen owns the form state the save
// works on (or outlives it), so a flow that finds the state gone touches the screen no more.
class SettingsSaveScreen {
 public:
  virtual ~SettingsSaveScreen() = default;

  // Whether the settings page is the one the user sees.
  virtual bool isTopMost() const = 0;
  // Runs the form's own checks, showing what is wrong; false saves nothing.
  virtual bool checkForm() = 0;
  // True only when the user agreed to use the hosted provider.
  virtual QCoro::Task<bool> askCloudConsent(ProviderPreset preset) = 0;
  // The progress sheet of a runtime set-up, until the user closes it.
  virtual QCoro::Task<> showSetupSheet(QString runtimeId, QString baseUrl, QString model) = 0;
  // The model downloads of a runtime, until the user closes the sheet.
  virtual QCoro::Task<> showDownloadsSheet(QString baseUrl, QString runtimeId) = 0;
  // The database move screen, which the user cannot dismiss by tapping outside it.
  virtual QCoro::Task<DatabaseMoveResult> moveDatabase(QString from, QString to) = 0;
  virtual void showMessage(const QString& text) = 0;
  // Leaves the settings screen.
  virtual void leave() = 0;
  virtual AfterSaveNotices afterSaveNotices() = 0;
};

} // namespace corvane
