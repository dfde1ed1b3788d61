/*
 * Keeps the model's presence and pace in a state object shared between the holder and its running
 * refreshes. A settings change that matters, or a direct call, starts a refresh, which takes a new
 * number, clears the old answers and fetches two new ones in turn. After each wait the number is
 * compared again, so a superseded refresh stops without writing. Leaving raises the number and
 * hides the state, which ends the refreshes the same way.
 */
#include "analysis/runs/setup/model_and_pace_refresh.h"

#include "analysis/engine/setup/analysis_models.h"
#include "analysis/engine/setup/runtime_model_check.h"
#include "app/log/fire_and_forget.h"

namespace corvane {

bool settingsChangeAsksAgain(const std::optional<AiSettings>& earlier, const AiSettings& now) {
  return !earlier || earlier->loaded != now.loaded || earlier->providerId != now.providerId ||
         earlier->baseUrl != now.baseUrl;
}

// Shared with the refreshes under way, which may outlive the holder.
struct ModelAndPaceRefresh::State {
  Services services;
  std::function<void()> rebuild;
  // Number of the newest refresh. If refresh 2 starts while 1 is waiting, 1 finds 2 here and gives
  // up.
  int number = 0;
  bool shown = true;
  std::optional<AnalysisModelPresence> presence;
  std::optional<PaceRecord> pace;

  bool current(int refresh) const { return shown && number == refresh; }
};

ModelAndPaceRefresh::Services ModelAndPaceRefresh::standard(PaceStore& paces, runtimes::LocalRuntimeDrivers& drivers) {
  return {.readPace = [&paces](QString model, QString runtimeId) { return paces.read(std::move(model), std::move(runtimeId)); },
          .checkModel = [&drivers](QString runtimeId, QString baseUrl, QString model) {
            return runtimeModelCheck(drivers, std::move(runtimeId), std::move(baseUrl), std::move(model));
          }};
}

ModelAndPaceRefresh::ModelAndPaceRefresh(AiSettingsSource& settings, Services services, std::function<void()> rebuild)
    : settings_(&settings), state_(std::make_shared<State>(State{std::move(services), std::move(rebuild)})) {}

ModelAndPaceRefresh::~ModelAndPaceRefresh() { leave(); }

void ModelAndPaceRefresh::start() {
  // A live connection means following has already begun, so a second call does not connect twice.
  if (!settings_ || listener_) return;
  listener_ = QObject::connect(settings_.data(), &AiSettingsSource::changed,
                               [this](const AiSettings& settings) { settingsChanged(settings); });
  // The signal reports changes only, so the present value is passed in by hand. As nothing earlier
  // is held on the first start, this triggers a refresh.
  settingsChanged(settings_->value());
}

void ModelAndPaceRefresh::settingsChanged(const AiSettings& settings) {
  const bool asks = settingsChangeAsksAgain(earlier_, settings);
  // Stored even when nothing is asked, so the next change is compared with the latest record; it
  // must come after the comparison.
  earlier_ = settings;
  if (asks) fireAndForget(refresh());
}

QCoro::Task<> ModelAndPaceRefresh::refresh() {
  const AiSettings settings = settings_ ? settings_->value() : AiSettings{};
  return refreshFor(state_, settings);
}

// Can be called more than once, as the destructor does after an explicit call. Disconnecting also
// matters because the listener captures this.
void ModelAndPaceRefresh::leave() {
  QObject::disconnect(listener_);
  ++state_->number;
  state_->shown = false;
}

const std::optional<AnalysisModelPresence>& ModelAndPaceRefresh::presence() const { return state_->presence; }
const std::optional<PaceRecord>& ModelAndPaceRefresh::pace() const { return state_->pace; }
int ModelAndPaceRefresh::refreshNumber() const { return state_->number; }

QCoro::Task<> ModelAndPaceRefresh::refreshFor(std::shared_ptr<State> state, AiSettings settings) {
  const int number = ++state->number;
  const QString runtimeId = settings.providerId;
  const std::optional<QString> model = defaultAnalysisModel(runtimeId);
  // Rebuilds only if something was held, so a first refresh causes no empty rebuild.
  if (state->shown && (state->presence || state->pace)) {
    state->presence.reset();
    state->pace.reset();
    state->rebuild();
  }
  // Checked after the rebuild as well, because that callback may itself have left or begun another
  // refresh.
  if (!settings.loaded || !model || !state->current(number)) co_return;

  QCoro::Task<std::optional<PaceRecord>> paceRead = state->services.readPace(*model, runtimeId);
  std::optional<PaceRecord> pace = co_await std::move(paceRead);
  // An answer that would be dropped is not asked for either.
  if (!state->current(number)) co_return;
  state->pace = pace;
  // The pace is shown without waiting for the runtime's answer, which may come later or not at
  // all.
  state->rebuild();

  const QString baseUrl = effectiveBaseUrl(settings);
  QCoro::Task<AnalysisModelPresence> check = state->services.checkModel(runtimeId, baseUrl, *model);
  const AnalysisModelPresence presence = co_await std::move(check);
  if (!state->current(number)) co_return;
  state->presence = presence;
  state->rebuild();
}

} // namespace corvane
