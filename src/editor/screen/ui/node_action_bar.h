#pragma once

#include "editor/screen/node_actions.h"
#include "editor/screen/node_menu_input.h"

#include <QHash>
#include <functional>
#include <QWidget>

class QScrollArea;
class QToolButton;

namespace corvane {

class EntryPopup;

// The floating bar of actions on the selected node, at the bottom of the canvas: a pill of icon buttons, as
// wide as it needs but at most the parent's width less 16 px, scrolled sideways when the buttons do not fit,
// and kept 16 px above the bottom inset.
class NodeActionBar : public QWidget {
  Q_OBJECT

 public:
  // `articleDataOn`, when given, is read again as a popup opens: the bar can outlive a change of the
  // article-data switch while its node stays selected.
  NodeActionBar(const NodeMenuInput& input, NodeActions& actions, QWidget* parent,
                std::function<bool()> articleDataOn = {});

  // The larger of the window's bottom inset and the one the editor screen publishes.
  void setBottomInset(int inset);

  // The pill itself, in the parent's coordinates (the widget also holds its shadow).
  QRect pillGeometry() const;
  QToolButton* button(const QString& key) const { return buttons_.value(key); }
  // The popup of "AI actions" or "Manual edits" while it is open.
  EntryPopup* openPopup() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void place();
  void start(const QString& key);
  void openMenu(const QString& key, QToolButton* anchor);

  NodeMenuInput input_;
  NodeActions& actions_;
  std::function<bool()> articleDataOn_;
  QScrollArea* scroller_;
  QHash<QString, QToolButton*> buttons_;
  int bottomInset_ = 0;
};

} // namespace corvane
