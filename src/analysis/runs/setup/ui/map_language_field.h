#pragma once

#include <QWidget>

#include <functional>

class QComboBox;

namespace corvane {

// "Map language", a list of the map languages showing the given one (English for one not
// offered), and what the choice changes. Choosing a name calls `onChanged` with it.
class MapLanguageField : public QWidget {
  Q_OBJECT
 public:
  explicit MapLanguageField(std::function<void(QString)> onChanged, QWidget* parent = nullptr);

  void setLanguage(const QString& language);

 private:
  QComboBox* list_ = nullptr;
};

} // namespace corvane
