/*
 * Runs the flows behind the AI settings form: saving, setting up a local model, agreeing to a
 * hosted provider and marking embeddings for recompute. The save may ask for consent and set up a
 * model before it stores the record, and only then deals with the data folder and leaves the
 * screen. The coroutines hold the form state through a guarded pointer, since the section can
 * close while they wait. They test it again before touching the state or the screen.
 */
#include "settings/ai/provider_settings_save.h"

#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "settings/ai/after_save_check.h"
#include "settings/ai/ai_provider_settings_state.h"
#include "settings/ai/ai_settings_notifier.h"
#include "settings/ai/local_model_choice.h"
#include "settings/ai/node_embeddings.h"
#include "settings/ai/settings_save_screen.h"
#include "settings/data_directory_setting.h"

#include <QDir>
#include <QPointer>

#include <algorithm>

namespace corvane {

namespace {

using StatePointer = QPointer<AiProviderSettingsState>;

// The pointer turns null when the state is destroyed. The raw screen pointer has no guard of its
// own, so a false result here also means the screen must be left alone.
bool shown(const StatePointer& state) { return state && !state->isClosed(); }

bool inCatalogue(const AiProviderSettingsState& state, const QString& runtimeId, const QString& model) {
  const QList<RecommendedModel> entries = recommendedModelsFor(state.services().catalogue, runtimeId);
  return std::any_of(entries.begin(), entries.end(), [&](const RecommendedModel& entry) { return entry.modelId == model; });
}

// The model name is trimmed once and used for the download, presence and catalogue lookups alike.
// A model with no recorded presence counts as missing.
bool mustSetUp(const AiProviderSettingsState& state, const AiSettings& form) {
  const LocalModelSetup& setup = state.services().modelSetup;
  const QString model = form.model.trimmed();
  return setup.isFilled() &&
         shouldProvisionModel(downloadsAllowedHere(form.providerId, form.baseUrl), setup.downloadActive(model, form.providerId),
                              state.fields().modelPresent.value(model, false), inCatalogue(state, form.providerId, model),
                              form.providerId);
}

// Compares cleaned path text only: "/data/" equals "/data", but links are not resolved.
bool sameFolder(const QString& a, const QString& b) { return QDir::cleanPath(a) == QDir::cleanPath(b); }

struct FolderMove {
  QString from;
  QString to;
};

// Where the database goes when the field names another folder than the stored one: an emptied
// field means the default folder, which must receive the database before the choice can go.
// None when nothing moves.
std::optional<FolderMove> folderMoveFor(const QString& stored, const QString& chosen, const QString& defaultFolder) {
  if (chosen == stored) return std::nullopt;
  // With default "/a", an empty stored choice and "/b" typed moves /a to /b; stored "/b" and an
  // emptied field moves /b to /a.
  FolderMove move{stored.isEmpty() ? defaultFolder : stored, chosen.isEmpty() ? defaultFolder : chosen};
  // An unknown default folder leaves one end empty, and then nothing moves.
  if (move.from.isEmpty() || move.to.isEmpty() || sameFolder(move.from, move.to)) return std::nullopt;
  return move;
}

// Stores the field as the data-directory choice; false (and said) when it could not be written.
bool storeFolderChoice(const AiProviderSettingsState& state, SettingsSaveScreen& screen, const QString& chosen) {
  const AiProviderSettingsServices& services = state.services();
  // Without these services there is nowhere to write the choice, which counts as success so the
  // save can finish.
  if (!services.preferences || !services.dataDirectory) return true;
  if (saveDataDirectoryPreference(*services.preferences, *services.dataDirectory, chosen)) return true;
  screen.showMessage(QStringLiteral("The data directory could not be saved."));
  return false;
}

} // namespace

QCoro::Task<bool> ensureLocalModel(AiProviderSettingsState* state, SettingsSaveScreen* screen, QString baseUrl, QString model) {
  StatePointer self(state);
  if (!shown(self)) co_return false;
  // Copied, because the state may be destroyed during the waits below while these functions are
  // still needed.
  const LocalModelSetup setup = state->services().modelSetup;
  if (!setup.provision) co_return false;
  const QString runtime = state->fields().preset.id;
  // The set-up is started before its sheet, so it makes progress while the sheet is open. Closing
  // the sheet does not end the flow: the outcome is still awaited.
  QCoro::Task<ModelSetupOutcome> provisioning = setup.provision(runtime, baseUrl, model);
  QCoro::Task<> sheet = screen->showSetupSheet(runtime, baseUrl, model);
  co_await sheet;
  const ModelSetupOutcome outcome = co_await provisioning;
  // With the section closed, a ready model is still reported, but nothing is marked and no
  // download is started.
  if (!shown(self)) co_return outcome == ModelSetupOutcome::ready;
  switch (outcome) {
    case ModelSetupOutcome::ready: state->markModelPresent(model); co_return true;
    case ModelSetupOutcome::needsDownload: break;
    case ModelSetupOutcome::failed:
    case ModelSetupOutcome::canceled: co_return false;
  }
  if (setup.startDownload) setup.startDownload(baseUrl, model, runtime);
  QCoro::Task<> downloads = screen->showDownloadsSheet(baseUrl, runtime);
  co_await downloads;
  // Read only after the sheet closes, which the user may do while the download is still queued or
  // running. No known status counts as failure.
  const std::optional<ModelDownloadStatus> status = setup.download ? setup.download(model, runtime) : std::nullopt;
  if (!status || *status == ModelDownloadStatus::failed || *status == ModelDownloadStatus::canceled) co_return false;
  // A queued or running download also returns true, but the model is not marked present yet.
  if (*status == ModelDownloadStatus::completed && shown(self)) state->markModelPresent(model);
  co_return true;
}

QCoro::Task<> prepareSelectedModel(AiProviderSettingsState* state, SettingsSaveScreen* screen) {
  StatePointer self(state);
  if (!shown(self)) co_return;
  if (!state->services().modelSetup.isFilled()) {
    screen->showMessage(QStringLiteral("Model set-up is not available yet."));
    co_return;
  }
  QCoro::Task<bool> ensuring = ensureLocalModel(state, screen, state->formBaseUrl(), state->fields().model.trimmed());
  const bool ready = co_await ensuring;
  // The test is repeated only if the model is ready or on its way and the section is still open.
  if (ready && shown(self)) state->testConnection();
}

void recomputeEmbeddings(AiProviderSettingsState* state, SettingsSaveScreen* screen) {
  if (!state || !state->services().database) return;
  try {
    clearNodeEmbeddings(state->services().database());
  } catch (...) {
    Log::error(QStringLiteral("[settings] recompute failed"), {}, std::current_exception());
    // The failure is logged in any case; the message needs an open section.
    if (!state->isClosed()) screen->showMessage(QStringLiteral("The embeddings could not be marked for recompute."));
    return;
  }
  if (!state->isClosed()) screen->showMessage(QStringLiteral("Embeddings marked for recompute. Open semantic search to backfill."));
}

QCoro::Task<bool> acceptHostedProvider(AiProviderSettingsState* state, SettingsSaveScreen* screen, ProviderPreset preset) {
  StatePointer self(state);
  if (!shown(self)) co_return false;
  QCoro::Task<bool> asking = screen->askCloudConsent(preset);
  const bool accepted = co_await asking;
  // An agreement given after the section closed is not recorded, and the provider stays as it was.
  if (!accepted || !shown(self)) co_return false;
  state->addCloudConsent(preset.id);
  state->switchProvider(preset.id);
  co_return true;
}

QCoro::Task<> saveProviderSettings(AiProviderSettingsState* state, SettingsSaveScreen* screen) {
  StatePointer self(state);
  // The form check comes last because it shows its findings, which should happen only when a save
  // could go ahead.
  if (!shown(self) || state->fields().saving || !screen->isTopMost() || !screen->checkForm()) co_return;

  // A copy, so the consent asked for and the consent recorded concern the same provider even if
  // the selection changes meanwhile.
  const ProviderPreset preset = state->fields().preset;
  if (isHostedProvider(preset.id) && !state->fields().cloudConsent.contains(preset.id)) {
    QCoro::Task<bool> asking = screen->askCloudConsent(preset);
    const bool consented = co_await asking;
    if (!shown(self) || !consented) co_return;
    state->addCloudConsent(preset.id);
  }

  // From here on, every exit that leaves the section open has to clear this flag, or later saves
  // would return at once.
  state->setSaving(true);
  // A snapshot: edits made to the form during a long set-up do not reach the stored record.
  const AiSettings form = state->formSettings();
  // Held separately from the state, because the check after the save uses it once the screen may
  // be gone.
  QPointer<AiSettingsNotifier> notifier = state->notifier();
  try {
    if (mustSetUp(*state, form)) {
      QCoro::Task<bool> ensuring = ensureLocalModel(state, screen, form.baseUrl, form.model.trimmed());
      const bool ready = co_await ensuring;
      // Closing during the set-up ends the save before anything is stored.
      if (!shown(self)) co_return;
      // The form stays open with its input, and the record is not stored.
      if (!ready) {
        state->setSaving(false);
        co_return;
      }
    }
    if (notifier) {
      QCoro::Task<> storing = notifier->save(form);
      co_await storing;
    }
  } catch (...) {
    Log::error(QStringLiteral("[settings] save failed"), {}, std::current_exception());
    // The notifier has published the stored record again; the form keeps what was typed.
    if (shown(self)) {
      state->setSaving(false);
      screen->showMessage(QStringLiteral("The settings could not be saved."));
    }
    co_return;
  }
  // The record is stored by now; a closed section skips only the folder step and the later check.
  if (!shown(self)) co_return;

  // A reference into the state, so it must not be used after a wait unless the state has been
  // checked again.
  const AiProviderSettingsServices& services = state->services();
  const QString stored = services.dataDirectory ? services.dataDirectory->value().trimmed() : QString();
  const QString chosen = state->fields().dataDirectory.trimmed();
  state->setSaving(false);

  if (const std::optional<FolderMove> move = folderMoveFor(stored, chosen, services.defaultDataDirectory)) {
    QCoro::Task<DatabaseMoveResult> moving = screen->moveDatabase(move->from, move->to);
    const DatabaseMoveResult result = co_await moving;
    // A refused or failed move keeps the screen open, but the AI record saved above stays saved.
    if (!shown(self) || result == DatabaseMoveResult::notMoved) co_return;
    // The move chose the default folder by its path; the choice itself goes only now that the
    // database is there.
    if (chosen.isEmpty() && !storeFolderChoice(*state, *screen, chosen)) co_return;
    screen->showMessage(result == DatabaseMoveResult::moved ? QStringLiteral("Database migrated successfully")
                                                            : QStringLiteral("Switched to existing database at ") + move->to);
    screen->leave();
    co_return;
  }

  // Reached when no database has to move. The text may still differ from the stored choice, for
  // example "/data/" against "/data", so it is written anyway.
  if (!storeFolderChoice(*state, *screen, chosen)) co_return;
  screen->showMessage(QStringLiteral("Settings saved"));
  // Everything the later check needs is copied out before leave(), which may destroy the screen
  // and the state.
  const AfterSaveNotices notices = screen->afterSaveNotices();
  const AiCollaborators listing = services.listing;
  const AiSettings saved = notifier ? notifier->value() : form;
  // The screen, and the state with it, may be gone once it has closed.
  screen->leave();
  // Tested again because leaving may have destroyed the notifier. Nothing waits for the check, so
  // it works from its own copies.
  if (notifier && afterSaveCheckEnabled()) fireAndForget(runAfterSaveCheck(notifier, saved, listing, notices));
}

} // namespace corvane
