#pragma once

#include "editor/screen/find_bar_view.h"
#include "editor/screen/find_in_map_state.h"

#include <QFrame>
#include <QPointer>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QToolButton;

namespace corvane {

class ClampedText;
class EmbeddingProgressNotifier;

// The find bar over the canvas: the query field with its counter and step buttons, and below them,
// while a search works or has something to say, a status row with progress, the status text and the
// Details and Cancel buttons. It shows the state it is given and asks for changes through its
// signals; the screen wires them to the controller of the shown sheet.
class FindInMapBar : public QFrame {
  Q_OBJECT
 public:
  static constexpr int maxWidth = 680;

  // `progress` is the application's embedding progress; without one the bar reads it as idle.
  explicit FindInMapBar(EmbeddingProgressNotifier* progress, QWidget* parent = nullptr);

  void setState(const FindInMapState& state);
  const FindInMapState& state() const { return state_; }
  const FindBarView& view() const { return view_; }
  QLineEdit* queryField() const { return field_; }

 signals:
  void submitted(const QString& query);
  // The field is already empty when this is emitted.
  void clearRequested();
  void previousRequested();
  void nextRequested();
  void cancelRequested();
  // "Details": the embedding progress sheet.
  void detailsRequested();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void refresh();
  void updateHint();
  void paintIcons();

  QPointer<EmbeddingProgressNotifier> progress_;
  FindInMapState state_;
  FindBarView view_;
  QLabel* searchIcon_;
  QLineEdit* field_;
  QToolButton* clear_;
  QLabel* counter_;
  QToolButton* previous_;
  QToolButton* next_;
  QWidget* statusRow_;
  QStackedLayout* progressPlace_;
  QProgressBar* progressBar_;
  ClampedText* statusText_;
  QPushButton* details_;
  QPushButton* cancel_;
};

} // namespace corvane
