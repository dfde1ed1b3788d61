#pragma once

#include <QLabel>
#include <QList>

#include <utility>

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
  // Layouts ask a wrapped label for its height at a width on every pass, and QLabel lays its
  // text out anew each time: the answer is kept until the text, the font or the margins change.
  int heightForWidth(int width) const override;

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void applyTone();

  Tone tone_;
  mutable QString measuredText_;
  mutable bool measuredWrap_ = true;
  mutable QList<std::pair<int, int>> heights_;  // width, height
  bool applying_ = false;
};

} // namespace corvane
