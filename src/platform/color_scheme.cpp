/*
 * Keeps a light or dark value current from two sources. The constructor starts with the palette's
 * lightness, subscribes to the portal's change signal and then sends one asynchronous read. Both
 * the reply and later signals go through fromPortalValue() into apply(), which stores the value
 * and emits changed() when it differs.
 */
#include "platform/color_scheme.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>

namespace corvane {

namespace {
constexpr char kPortalService[] = "org.freedesktop.portal.Desktop";
constexpr char kPortalPath[] = "/org/freedesktop/portal/desktop";
constexpr char kSettingsInterface[] = "org.freedesktop.portal.Settings";
constexpr char kAppearance[] = "org.freedesktop.appearance";
constexpr char kColorScheme[] = "color-scheme";

// The portal wraps the value in one or two variants depending on its version.
QVariant unwrap(QVariant value) {
  // Peels layer after layer until a plain value is left, so a number wrapped twice and one not
  // wrapped at all both come out as the number.
  while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
    value = value.value<QDBusVariant>().variant();
  }
  return value;
}
} // namespace

QString enumName(ColorScheme scheme) { return scheme == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"); }

ColorScheme ColorSchemeReader::fromPortalValue(const QVariant& value, ColorScheme fallback) {
  bool ok = false;
  const uint number = unwrap(value).toUInt(&ok);
  // An empty variant or text that is no number ends here instead of being read as 0.
  if (!ok) return fallback;
  if (number == 1) return ColorScheme::dark;
  if (number == 2) return ColorScheme::light;
  return fallback;
}

ColorScheme ColorSchemeReader::fromPaletteLightness() {
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  // Lightness runs from 0 to 255, so 127 counts as dark and 128 as light.
  return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

ColorSchemeReader::ColorSchemeReader(QObject* parent) : QObject(parent), current_(fromPaletteLightness()) {
  auto bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // Subscribed before the read is sent, so a change made while the reply is under way is not
  // missed.
  bus.connect(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath), QString::fromLatin1(kSettingsInterface),
              QStringLiteral("SettingChanged"), this, SLOT(onSettingChanged(QString, QString, QDBusVariant)));
  auto message = QDBusMessage::createMethodCall(QString::fromLatin1(kPortalService), QString::fromLatin1(kPortalPath),
                                                QString::fromLatin1(kSettingsInterface), QStringLiteral("Read"));
  message << QString::fromLatin1(kAppearance) << QString::fromLatin1(kColorScheme);
  // Asked without waiting: start-up must not stall on a desktop without the portal.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, 2000), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    QDBusPendingReply<QVariant> reply = *call;
    // On an error, such as the 2000 ms limit passing, the palette's value stays.
    if (!reply.isError()) apply(fromPortalValue(reply.value(), current_));
    call->deleteLater();
  });
}

void ColorSchemeReader::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
  if (group == QLatin1String(kAppearance) && key == QLatin1String(kColorScheme)) {
    // Falls back to the palette, not to current_: when the preference goes from 1 to 0, the old
    // dark value must not stick.
    apply(fromPortalValue(value.variant(), fromPaletteLightness()));
  }
}

void ColorSchemeReader::apply(ColorScheme scheme) {
  if (scheme == current_) return;
  current_ = scheme;
  emit changed(scheme);
}

} // namespace corvane
