#pragma once

#include "app/updates/release_notes.h"
#include "app/updates/ui/update_flow.h"

#include <QCheckBox>
#include <QLabel>
#include <QWidget>

namespace corvane {

class InstallChannel;


// "Installed from <channel>", with its update command when it has one.
class InstallChannelNotice : public QFrame {
  Q_OBJECT
 public:
  InstallChannelNotice(const InstallChannel& channel, MessageBarHost* messages, QWidget* parent = nullptr);
};

// The update part of the About tab: check now, when it last found something, the skipped
// version, the automatic check, and what is new in this release.
class UpdateSettingsSection : public QWidget {
  Q_OBJECT
 public:
  UpdateSettingsSection(UpdateFlowContext context, std::optional<ReleaseNotes> notes, QWidget* parent = nullptr);

  // Reads the stored values again (last check, auto-check).
  QCoro::Task<> reload();

 private:
  UpdateFlowContext context_;
  QLabel* lastCheck_;
  QCheckBox* autoCheck_;
  QLabel* autoCheckProblem_;
};

// "Last update check: never" or "Last update check: Dec 31, 2026 10:05".
QString lastUpdateCheckText(const std::optional<QDateTime>& checkedAt);

} // namespace corvane
