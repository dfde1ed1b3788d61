#pragma once

#include <QObject>
#include <QString>
#include <QDBusVariant>
#include <QVariant>

namespace corvane {

enum class ColorScheme { light, dark };

QString enumName(ColorScheme scheme);

// The desktop's light or dark preference, for the "System" theme. Read from the desktop
// settings portal (org.freedesktop.appearance color-scheme) and followed while the application
// runs; where no portal answers, the palette's lightness decides.
class ColorSchemeReader : public QObject {
  Q_OBJECT
 public:
  explicit ColorSchemeReader(QObject* parent = nullptr);

  ColorScheme current() const { return current_; }

  // The portal's value: 1 dark, 2 light, anything else no preference (`fallback`).
  static ColorScheme fromPortalValue(const QVariant& value, ColorScheme fallback);
  static ColorScheme fromPaletteLightness();

 signals:
  void changed(corvane::ColorScheme scheme);

 private slots:
  void onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

 private:
  void apply(ColorScheme scheme);

  ColorScheme current_;
};

} // namespace corvane
