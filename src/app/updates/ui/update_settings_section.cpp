/*
 * Builds the settings widgets for updates and keeps them in step with the values the checker
 * stores. The constructor lays everything out in a placeholder state, then starts reload(), which
 * fills in the last check time and the automatic-check box once the settings are read. Toggling
 * the box writes the setting and reloads, so the box ends up showing what was stored. The detached
 * coroutines can outlast the section, so they test a QPointer after an await before touching it
 * again.
 */
#include "app/updates/ui/update_settings_section.h"

#include "app/frame/message_bar.h"
#include "app/frame/plain_text.h"
#include "app/log/time_text.h"
#include "app/log/fire_and_forget.h"
#include "app/startup/install_channel.h"
#include "app/updates/release_notes.h"
#include "app/updates/ui/update_dialogs.h"
#include "app/updates/update_checker.h"
#include "view/ui/markdown_math_view.h"

#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace corvane {

namespace {

QLabel* plain(const QString& text, const char* name) {
  auto* label = plainLabel(text);
  label->setObjectName(QLatin1String(name));
  label->setWordWrap(true);
  return label;
}

// Scales relative to the font passed in: 10 pt becomes 12 pt.
QFont headingFont(QFont font) {
  font.setPointSizeF(font.pointSizeF() * 1.2);
  font.setWeight(QFont::DemiBold);
  return font;
}

} // namespace

// The time is formatted as it stands, without a zone conversion, because lastCheckedAt() already
// returns local time. The month name follows the default locale.
QString lastUpdateCheckText(const std::optional<QDateTime>& checkedAt) {
  if (!checkedAt) return QStringLiteral("Last update check: never");
  const QString date = QLocale().toString(checkedAt->date(), QStringLiteral("MMM d, yyyy"));
  return QStringLiteral("Last update check: ") + date + u' ' + formatClockTime(*checkedAt);
}

InstallChannelNotice::InstallChannelNotice(const InstallChannel& channel, MessageBarHost* messages, QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("install_channel_notice"));
  setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(this);
  auto* heading = plain(QStringLiteral("Installed from ") + channel.displayName(), "install_channel_heading");
  heading->setFont(headingFont(font()));
  column->addWidget(heading);
  if (channel.updateCommand()) {
    column->addWidget(plain(QStringLiteral("Updates come from ") + channel.displayName() +
                                QStringLiteral(". To update now, run:"),
                            "install_channel_text"));
    column->addWidget(new UpdateCommandBox(*channel.updateCommand(), messages));
  } else {
    column->addWidget(plain(channel.displayName() + QStringLiteral(" keeps this app up to date."), "install_channel_text"));
  }
}

// context.checker must be set, since the constructor calls it at once; context.links is
// dereferenced as soon as there are notes. The widgets are created without a parent and become
// children of this section through the layout.
UpdateSettingsSection::UpdateSettingsSection(UpdateFlowContext context, std::optional<ReleaseNotes> notes, QWidget* parent)
    : QWidget(parent), context_(context) {
  setObjectName(QStringLiteral("update_settings_section"));
  auto* column = new QVBoxLayout(this);
  const InstallChannel channel = context_.checker->channel();
  if (!channel.isDirectDownload()) column->addWidget(new InstallChannelNotice(channel, context_.messages));

  auto* check = new QPushButton(QStringLiteral("Check for updates"));
  check->setObjectName(QStringLiteral("update_check_now"));
  connect(check, &QPushButton::clicked, this, [this] { fireAndForget(checkForUpdates(context_, true)); });
  column->addWidget(check, 0, Qt::AlignLeft);

  lastCheck_ = plain(lastUpdateCheckText(std::nullopt), "update_last_check");
  column->addWidget(lastCheck_);

  auto* reset = new QPushButton(QStringLiteral("Reset skipped version"));
  reset->setObjectName(QStringLiteral("update_reset_skipped"));
  reset->setFlat(true);
  connect(reset, &QPushButton::clicked, this, [this] {
    // The lambda captures nothing and takes its values as parameters: parameters are copied into
    // the coroutine frame, while captures would die with the temporary closure, which the
    // coroutine can outlive once it suspends.
    fireAndForget([](UpdateSettingsSection* self, UpdateFlowContext context) -> QCoro::Task<> {
      QPointer<UpdateSettingsSection> guard(self);
      co_await context.checker->resetSkippedVersion();
      if (guard && context.screenShown() && context.messages) {
        showMessageBar(*context.messages, QStringLiteral("Skipped update version reset."));
      }
    }(this, context_));
  });
  column->addWidget(reset, 0, Qt::AlignLeft);

  autoCheck_ = new QCheckBox(QStringLiteral("Auto-check for updates on startup"));
  autoCheck_->setObjectName(QStringLiteral("update_auto_check"));
  autoCheck_->setEnabled(false);  // until the stored value is read
  connect(autoCheck_, &QCheckBox::toggled, this, [this](bool on) {
    fireAndForget([](UpdateSettingsSection* self, bool value) -> QCoro::Task<> {
      QPointer<UpdateSettingsSection> guard(self);
      co_await self->context_.checker->setAutoCheck(value);
      if (guard) co_await guard->reload();
    }(this, on));
  });
  column->addWidget(autoCheck_);
  autoCheckProblem_ = plain(QStringLiteral("Unable to load update settings."), "update_settings_problem");
  autoCheckProblem_->hide();
  column->addWidget(autoCheckProblem_);

  auto* divider = new QFrame;
  divider->setFrameShape(QFrame::HLine);
  column->addWidget(divider);
  auto* heading = plain(QStringLiteral("What's New"), "update_whats_new");
  heading->setFont(headingFont(font()));
  column->addWidget(heading);
  if (!notes) {
    column->addWidget(plain(QStringLiteral("No release notes are bundled with this build."), "update_release_notes_missing"));
  } else {
    column->addWidget(plain(QStringLiteral("This release: ") + notes->version, "update_release_version"));
    auto* view = new MarkdownMathView(*context_.links);
    view->setObjectName(QStringLiteral("update_release_notes"));
    view->setMarkdown(notes->markdown);
    column->addWidget(view);
  }
  // Must come after the fields are assigned: a QCoro task runs at once up to its first suspension,
  // and reload() uses the label and check box pointers set above.
  fireAndForget(reload());
}

QCoro::Task<> UpdateSettingsSection::reload() {
  QPointer<UpdateSettingsSection> self(this);
  UpdateChecker* checker = context_.checker;
  try {
    const auto checkedAt = co_await checker->lastCheckedAt();
    if (!self) co_return;
    lastCheck_->setText(lastUpdateCheckText(checkedAt));
    // The time label is already updated here, so if only this second read throws, the new time
    // stays visible beside a disabled check box.
    const bool enabled = co_await checker->autoCheckEnabled();
    if (!self) co_return;
    // Without the blocker, setChecked() could emit toggled, and the handler would write back the
    // value just read and start another reload.
    const QSignalBlocker quiet(autoCheck_);
    autoCheck_->setChecked(enabled);
    autoCheck_->setEnabled(true);
    autoCheckProblem_->hide();
  } catch (...) {
    // The section may have been destroyed while the failing read was pending, so this test has to
    // come before any widget is touched. A later successful reload undoes the state set here.
    if (!self) co_return;
    autoCheck_->setEnabled(false);
    autoCheckProblem_->show();
  }
}

} // namespace corvane
