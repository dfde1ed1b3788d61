#pragma once

#include <QObject>

namespace corvane {

// Tells whoever waits that something has settled. Coroutines await this rather than a Qt signal
// such as QTimer::timeout: those carry a private argument that Qt passes as a null pointer, and
// awaiting them binds a reference to it.
class SettledSignal : public QObject {
  Q_OBJECT

 signals:
  void settled();
};

} // namespace corvane
