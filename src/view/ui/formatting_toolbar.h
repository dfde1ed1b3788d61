#pragma once

#include "view/text_attributes.h"

#include <QWidget>

#include <map>

class QToolButton;

namespace corvane {

// Five toggles for the attributes of the application's HTML subset. It reports a pointer going
// down anywhere on it before the pressed button takes the focus, so the field can keep the
// editor's selection.
class FormattingToolbar : public QWidget {
  Q_OBJECT
 public:
  explicit FormattingToolbar(QWidget* parent = nullptr);

  void setActive(TextAttribute attribute, bool active);
  bool isActive(TextAttribute attribute) const;
  QToolButton* button(TextAttribute attribute) const { return buttons_.at(attribute); }

 signals:
  void pointerDown();
  void attributePressed(TextAttribute attribute);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::map<TextAttribute, QToolButton*> buttons_;
};

} // namespace corvane
