#pragma once

#include "view/styled_text.h"
#include "view/tex/math_typesetter.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QUrl>

#include <functional>
#include <memory>
#include <vector>

class QTextCursor;

namespace corvane {

class UrlLauncher;

// A read-only view of styled spans and display formulas, built through text cursors (never from
// HTML). Clicks on a link or citation go to the link handler, or else to the URL launcher, which
// opens only http, https and mailto.
class StyledTextView : public QTextEdit {
  Q_OBJECT
 public:
  using LinkHandler = std::function<void(const QUrl&)>;

  StyledTextView(UrlLauncher& launcher, QWidget* parent = nullptr);
  ~StyledTextView() override;

  void setLinkHandler(LinkHandler handler) { linkHandler_ = std::move(handler); }
  void setBaseFont(const QFont& font);
  // The clickable targets of the last build, in the order their spans were written.
  const QList<QUrl>& tapTargets() const { return tapTargets_; }
  // Opens the target at `index` as a click would.
  void activate(int index);

 protected:
  // Starts a new build: the old content and its tap targets go. The document is laid out once,
  // at endBuild: laid out after every insert, a block of n formulas costs n squared.
  void beginBuild();
  void endBuild();
  // Where a build stands: the end of the document and how many tap targets and formulas it holds.
  struct BuildMark {
    int position = 0;
    qsizetype targets = 0;
    std::size_t formulas = 0;
  };
  BuildMark buildMark() const;
  // Continues a build after `mark`: what was written after it goes, what stands before it stays
  // as laid out.
  void resumeBuild(const BuildMark& mark);
  void writeSpans(QTextCursor& cursor, const StyledSpans& spans, const QTextCharFormat& base);
  void writeDisplayMath(QTextCursor& cursor, const MathSource& math, bool firstBlock);
  QTextCharFormat baseFormat() const;
  // Builds the content again from what was last set; colours come from the palette of the moment.
  virtual void rebuild() {}

  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void insertMath(QTextCursor& cursor, const MathSource& math, const QTextCharFormat& format);
  int targetAt(const QPoint& position) const;

  UrlLauncher& launcher_;
  LinkHandler linkHandler_;
  QList<QUrl> tapTargets_;
  BoxMathTypesetter typesetter_;
  std::vector<MathBox> formulas_;
  std::unique_ptr<QObject> mathHandler_;
  QTextCursor buildEdit_;
};

} // namespace corvane
