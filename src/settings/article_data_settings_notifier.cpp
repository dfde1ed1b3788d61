/*
 * Loads the article-data switches and cap from the settings map and saves local changes to them.
 * Two counters settle overlaps: loadCounter_ lets only the newest load publish, and changeCounter_
 * with lastChange_ keeps a stored value from replacing a newer local one. Local changes are
 * published before they are written, so listeners do not wait for storage.
 */
#include "settings/article_data_settings_notifier.h"

#include "app/log/fire_and_forget.h"
#include "app/log/log.h"
#include "settings/tracked_settings.h"

#include <QCoroSignal>

#include <QPointer>

namespace corvane {

void ArticleDataSettingsNotifier::build() { fireAndForget(load()); }

void ArticleDataSettingsNotifier::publish(const ArticleDataSettings& next) {
  value_ = next;
  emit changed(value_);
}

QCoro::Task<> ArticleDataSettingsNotifier::load() {
  const quint64 thisLoad = ++loadCounter_;
  const quint64 snapshot = changeCounter_;
  loading_ = true;
  QPointer<ArticleDataSettingsNotifier> self(this);
  SettingsMap map;
  try {
    QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
    map = co_await reading;
  } catch (...) {
    // An overtaken load stays silent here, since the newer one still has to end the waiting in
    // loaded().
    if (self && loadCounter_ == thisLoad) {
      loading_ = false;
      emit loadEnded();
    }
    throw;
  }
  if (!self || loadCounter_ != thisLoad) co_return;
  loading_ = false;
  // A load that starts at change 4 has snapshot 4. If setCapBytes then records 5 for its key, 5 <=
  // 4 fails and the stored cap is skipped, while a key last changed at 2 is still read.
  auto untouched = [&](Key key) { return lastChange_[key] <= snapshot; };
  ArticleDataSettings next = value_;
  if (const auto it = map.find("paperwick_enabled"); it != map.end() && it->is_boolean() && untouched(enabledKey))
    next.enabled = it->get<bool>();
  if (const auto it = map.find("paperwick_ever_used"); it != map.end() && it->is_boolean() && untouched(everUsedKey))
    next.everUsed = it->get<bool>();
  if (const auto it = map.find("paperwick_cap_bytes"); it != map.end() && it->is_number_integer() && untouched(capBytesKey))
    next.capBytes = it->get<qint64>();
  publish(next);
  // The hooks get value_ and not the stored number, so a cap changed during the load is the one
  // applied.
  if (hooks_.applyCapIfStoreExists) hooks_.applyCapIfStoreExists(value_.capBytes);
  if (hooks_.recomputeUsedSize) hooks_.recomputeUsedSize();
  emit loadEnded();
}

QCoro::Task<> ArticleDataSettingsNotifier::loaded() {
  if (!loading_) co_return;
  auto ended = qCoro(this, &ArticleDataSettingsNotifier::loadEnded);
  co_await ended;
}

template <typename T>
QCoro::Task<> ArticleDataSettingsNotifier::changeLocally(Key key, T ArticleDataSettings::*field, T value,
                                                         const char* settingsKey) {
  lastChange_[key] = ++changeCounter_;
  ArticleDataSettings next = value_;
  next.*field = value;
  publish(next);
  QCoro::Task<> write = settings_.writeKeyTracked(settingsKey, value);
  co_await write;
}

QCoro::Task<> ArticleDataSettingsNotifier::setEnabled(bool enabled) {
  // The task runs at once up to its first suspension, so the switch is already published when the
  // requests are cancelled; only the write is awaited at the end.
  QCoro::Task<> saving = changeLocally(enabledKey, &ArticleDataSettings::enabled, enabled, "paperwick_enabled");
  if (!enabled && hooks_.cancelStoreRequests) hooks_.cancelStoreRequests();
  Log::debug(QStringLiteral("[corpus] switch"), {FlagLogField("on", enabled)});
  co_await saving;
}

QCoro::Task<> ArticleDataSettingsNotifier::markEverUsed() {
  if (value_.everUsed) return []() -> QCoro::Task<> { co_return; }();
  return setEverUsed(true);
}

QCoro::Task<> ArticleDataSettingsNotifier::setEverUsed(bool everUsed) {
  return changeLocally(everUsedKey, &ArticleDataSettings::everUsed, everUsed, "paperwick_ever_used");
}

QCoro::Task<> ArticleDataSettingsNotifier::setCapBytes(qint64 capBytes) {
  QCoro::Task<> saving = changeLocally(capBytesKey, &ArticleDataSettings::capBytes, capBytes, "paperwick_cap_bytes");
  if (hooks_.applyCapIfStoreExists) hooks_.applyCapIfStoreExists(capBytes);
  if (hooks_.recomputeUsedSize) hooks_.recomputeUsedSize();
  co_await saving;
}

} // namespace corvane
