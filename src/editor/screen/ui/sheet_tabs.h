#pragma once

#include <QScrollArea>
#include <QStringList>

#include <functional>

class QButtonGroup;

namespace corvane {

// The strip of sheet tabs under the map's title: one rounded tab per sheet, the selected one filled and in bold.
// Scrolls sideways when the tabs do not fit.
class SheetTabs : public QScrollArea {
  Q_OBJECT
 public:
  SheetTabs(const QStringList& sheetTitles, int selectedIndex, std::function<void(int)> onSelected,
            QWidget* parent = nullptr);

  int selectedIndex() const;
  QStringList titles() const { return titles_; }

 private:
  QStringList titles_;
  QButtonGroup* group_;
};

} // namespace corvane
