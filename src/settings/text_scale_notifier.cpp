/*
 * Publishes the text factor from storage or from the user, and stores the user's choice after
 * publishing it.
 */
#include "settings/text_scale_notifier.h"

#include "app/log/fire_and_forget.h"
#include "settings/tracked_settings.h"

#include <QPointer>

namespace corvane {

void TextScaleNotifier::build() { fireAndForget(load()); }

void TextScaleNotifier::publish(double factor) {
  value_ = factor;
  emit changed(factor);
}

QCoro::Task<> TextScaleNotifier::load() {
  if (set_) co_return;
  QPointer<TextScaleNotifier> self(this);
  QCoro::Task<SettingsMap> reading = settings_.readSettingsTracked();
  const SettingsMap map = co_await reading;
  if (!self) co_return;
  const auto it = map.find("ui_text_scale");
  // Integers count as numbers, so a stored 1 is read as 1.0. A missing or non-number entry leaves
  // set_ as it was, so a later load can read again.
  if (it == map.end() || !it->is_number()) co_return;
  publish(it->get<double>());
  set_ = true;
}

QCoro::Task<> TextScaleNotifier::setScale(double factor) {
  publish(factor);
  set_ = true;
  QCoro::Task<> write = settings_.writeKeyTracked("ui_text_scale", factor);
  co_await write;
}

} // namespace corvane
