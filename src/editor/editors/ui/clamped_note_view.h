#pragma once

#include "view/ui/rich_note_view.h"

namespace corvane {

// A note shown whole up to `maxLines` lines at the view's width; a longer one is cut after its
// last shown line, which then ends in "…". The view is exactly as high as what it shows and
// never scrolls, so the page around it scrolls instead.
class ClampedNoteView : public RichNoteView {
  Q_OBJECT
 public:
  ClampedNoteView(UrlLauncher& launcher, int maxLines, QWidget* parent = nullptr);

  // Shows `html`, cut at `width` until the view is laid out at a width of its own.
  void setClampedHtml(const QString& html, double width);
  // Whether the note was cut to fit.
  bool isClamped() const { return clamped_; }

 protected:
  void rebuild() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void clampToWidth(double width);

  int maxLines_;
  bool clamped_ = false;
  double clampedWidth_ = -1;
};

} // namespace corvane
