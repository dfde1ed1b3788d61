#pragma once

#include <QObject>
#include <QString>

namespace corvane {

class PlainPreferences;

// The chosen data directory as text (empty: the default location), from the plain preference
// `data_dir`, which is readable before the database is unlocked.
class DataDirectorySetting : public QObject {
  Q_OBJECT

 public:
  explicit DataDirectorySetting(const PlainPreferences& preferences) : preferences_(preferences) {}

  const QString& value() const { return value_; }
  // Publishes the empty default, then the stored preference.
  void build();
  // Called when the preference has been saved (the data-directory move).
  void publish(const QString& directory);

 signals:
  void changed(const QString& directory);

 private:
  const PlainPreferences& preferences_;
  QString value_;
};

// Stores the data-directory choice (an empty text removes it: the default location) and
// publishes it. Returns false when the preference could not be written.
bool saveDataDirectoryPreference(PlainPreferences& preferences, DataDirectorySetting& setting, const QString& directory);

} // namespace corvane
