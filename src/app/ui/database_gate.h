#pragma once

#include "storage/store/session/database_open_state.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace corvane {

class DatabaseSession;
class FilePicker;

// The first screen of the root view: it follows the database session and shows exactly one
// screen per state, the application itself only while the session is unlocked. It never changes
// the state; leaving `unlocked` discards the application with everything open in it.
class DatabaseGate : public QWidget {
  Q_OBJECT
 public:
  using ApplicationFactory = std::function<QWidget*()>;
  DatabaseGate(DatabaseSession& session, FilePicker* picker, ApplicationFactory makeApplication, QWidget* parent = nullptr);

  QWidget* screen() const { return screen_; }

 signals:
  void screenChanged(QWidget* screen);

 private:
  void follow(const DatabaseOpenState& state);
  QWidget* screenFor(const DatabaseOpenState& state);

  DatabaseSession& session_;
  FilePicker* picker_;
  ApplicationFactory makeApplication_;
  std::optional<DatabaseOpenState> shown_;
  QPointer<QWidget> screen_;
};

} // namespace corvane
