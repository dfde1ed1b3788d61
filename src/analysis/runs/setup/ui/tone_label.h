#pragma once

#include <QLabel>

namespace corvane {

// A plain-text label of the set-up's rows in one of three tones, kept when the theme changes:
// the window's text, muted (for what only explains) or the error colour (for what stands in the
// way). Small makes it the size of the notes under a row.
class ToneLabel : public QLabel {
  Q_OBJECT
 public:
  enum class Tone { plain, muted, error };

  ToneLabel(const QString& text, const QString& objectName, Tone tone = Tone::plain, QWidget* parent = nullptr);

  void setTone(Tone tone);
  Tone tone() const { return tone_; }
  void setSmall();

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyTone();

  Tone tone_;
  bool applying_ = false;
};

} // namespace corvane
