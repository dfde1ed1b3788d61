#pragma once

#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

namespace corvane {

class MapCanvas;
class UrlLauncher;

// The popup with a node's whole details that opens when the pointer rests on a node whose
// details are longer than two preview lines. It follows the canvas's hover reports: entering a
// node starts the wait, leaving or pressing it ends the wait and removes the popup.
class NodeDetailsPreview : public QObject {
  Q_OBJECT
 public:
  static constexpr int delayMs = 400;
  // The details read more easily a little more open than body text.
  static constexpr double lineHeight = 1.35;

  NodeDetailsPreview(MapCanvas& canvas, UrlLauncher& links, QObject* parent = nullptr);
  ~NodeDetailsPreview() override;

  // The shown popup, a child of the canvas's window; null while none is shown.
  QFrame* popup() const { return popup_; }
  bool waiting() const { return timer_.isActive(); }

 private:
  void hovered(const QString& nodeId);
  void show();
  void remove();

  QPointer<MapCanvas> canvas_;
  UrlLauncher& links_;
  QTimer timer_;
  QString pending_;
  QPointer<QFrame> popup_;
};

} // namespace corvane
