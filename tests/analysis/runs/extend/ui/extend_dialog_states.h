/*
 * Shows the real extend dialog over scripted services and returns from the constructor once its
 * first run is over, held in a request or blocked, so a test can look at the widgets right away.
 * The answers must be scripted before it is built.
 */
#pragma once

#include "analysis/runs/extend/ui/extend_from_code_dialog.h"
#include "scripted_extend_session.h"
#include "support/wait_until.h"

#include <QApplication>

#include <memory>

namespace corvane::test {

inline MapNode parserNode() {
  MapNode node;
  node.id = QStringLiteral("n-1");
  node.mapId = QStringLiteral("map-1");
  node.text = QStringLiteral("Parser");
  return node;
}

inline MapDocument shopMap() {
  MapDocument map;
  map.id = QStringLiteral("map-1");
  return map;
}

// The dialog over scripted services, shown and through its first run.
struct ShownExtendDialog {
  explicit ShownExtendDialog(ScriptedExtendServices& script, MapNode node = parserNode())
      : dialog(std::make_unique<ExtendFromCodeDialog>(script.services(), shopMap(), QStringLiteral("sc"), node)) {
    dialog->show();
    waitUntil([&] { return script.prepares > 0 || dialog->state().blocker(); });
    // A held request keeps the run going, so a request that was made ends the wait too.
    waitUntil([&] { return !dialog->state().running() || script.session->requests > 0; });
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }
  template <class Widget = QWidget>
  Widget* find(const QString& key) const {
    return dialog->findChild<Widget*>(key);
  }

  std::unique_ptr<ExtendFromCodeDialog> dialog;
};

} // namespace corvane::test
