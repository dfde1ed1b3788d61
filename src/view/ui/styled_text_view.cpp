/*
 * Fills a read-only text document with styled spans and typeset formulas, and turns clicks on
 * linked text into URLs to open. A build runs from beginBuild or resumeBuild through the write
 * methods to endBuild, inside one edit block. Link targets and formulas do not sit in the text
 * itself: a format holds an index into tapTargets_ or formulas_, which the mouse handlers and the
 * math object handler look up later. The document and the two lists must therefore be cleared, cut
 * back and filled together.
 */
#include "view/ui/styled_text_view.h"

#include "app/log/log.h"
#include "platform/url_launcher.h"
#include "view/text_attributes.h"

#include <QAbstractTextDocumentLayout>
#include <algorithm>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextObjectInterface>

namespace corvane {
namespace {

constexpr int kMathObjectType = QTextFormat::UserObject + 1;
constexpr int kFormulaIndex = QTextFormat::UserProperty + 1;
constexpr int kTargetIndex = QTextFormat::UserProperty + 2;
// Marks an anchor as one written by writeSpans; the digits after it are the index into
// tapTargets_, so the real URL never stands in the document.
const QString kTargetPrefix = QStringLiteral("cvx-tap:");

// Draws a typeset formula as one inline object of the text layout.
class MathObjectHandler : public QObject, public QTextObjectInterface {
  Q_OBJECT
  Q_INTERFACES(QTextObjectInterface)
 public:
  // Keeps a reference to the view's vector, not a copy, so formulas added after construction are
  // found. The vector must outlive the handler.
  explicit MathObjectHandler(const std::vector<MathBox>& formulas) : formulas_(formulas) {}

  QSizeF intrinsicSize(QTextDocument*, int, const QTextFormat& format) override {
    const MathBox* box = boxOf(format);
    return box ? QSizeF(box->width, box->height()) : QSizeF();
  }
  void drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int, const QTextFormat& format) override {
    const MathBox* box = boxOf(format);
    if (!box) return;
    painter->save();
    painter->setPen(format.toCharFormat().foreground().style() != Qt::NoBrush
                        ? format.toCharFormat().foreground().color()
                        : painter->pen().color());
    painter->setRenderHint(QPainter::Antialiasing);
    // The box paints from its baseline, which lies ascent below the top of the rectangle the
    // layout reserved.
    box->paint(*painter, QPointF(rect.left(), rect.top() + box->ascent));
    painter->restore();
  }

 private:
  // An index outside the vector gives null, which callers treat as an empty size or nothing to
  // draw. This covers a layout pass that runs after formulas_ was cut but before the text that
  // refers to it is gone.
  const MathBox* boxOf(const QTextFormat& format) const {
    const int index = format.intProperty(kFormulaIndex);
    return index >= 0 && index < static_cast<int>(formulas_.size()) ? &formulas_[index] : nullptr;
  }
  const std::vector<MathBox>& formulas_;
};

} // namespace

StyledTextView::StyledTextView(UrlLauncher& launcher, QWidget* parent)
    : QTextEdit(parent), launcher_(launcher), mathHandler_(std::make_unique<MathObjectHandler>(formulas_)) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
  setFrameShape(QFrame::NoFrame);
  setAcceptRichText(false);
  // Without tracking, move events arrive only while a button is held, and the pointing hand would
  // not appear on hover.
  viewport()->setMouseTracking(true);
}

StyledTextView::~StyledTextView() {
  // The layout keeps a pointer to the handler; the document goes first.
  setDocument(new QTextDocument(this));
}

// The document needs the font as well, because baseFormat reads it from there. Text already
// written carries its own font in its formats, so it changes only when it is built again.
void StyledTextView::setBaseFont(const QFont& font) {
  setFont(font);
  document()->setDefaultFont(font);
}

void StyledTextView::beginBuild() {
  tapTargets_.clear();
  formulas_.clear();
  document()->clear();
  document()->setUndoRedoEnabled(false);
  // The layout has to know the handler before the first formula is laid out, or it cannot size or
  // draw objects of this type.
  document()->documentLayout()->registerHandler(kMathObjectType, mathHandler_.get());
  buildEdit_ = QTextCursor(document());
  buildEdit_.beginEditBlock();
}

StyledTextView::BuildMark StyledTextView::buildMark() const {
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  return {end.position(), tapTargets_.size(), formulas_.size()};
}

// Cuts the two lists back to the mark's counts and then deletes from the mark's position to the
// end. With a mark of position 120, 2 targets and 1 formula, the next link gets index 2 and the
// next formula index 1, so indexes in the kept text stay right. The mark must come from the
// content that is still in the document.
void StyledTextView::resumeBuild(const BuildMark& mark) {
  tapTargets_.resize(std::min(mark.targets, tapTargets_.size()));
  formulas_.resize(std::min(mark.formulas, formulas_.size()));
  buildEdit_ = QTextCursor(document());
  buildEdit_.beginEditBlock();
  buildEdit_.setPosition(mark.position);
  buildEdit_.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
  buildEdit_.removeSelectedText();
}

// Closing the edit block lets the layout run; it must pair with the beginBuild or resumeBuild that
// opened it. The empty cursor then lets go of the document.
void StyledTextView::endBuild() {
  buildEdit_.endEditBlock();
  buildEdit_ = QTextCursor();
}

QTextCharFormat StyledTextView::baseFormat() const {
  QTextCharFormat format;
  format.setFont(document()->defaultFont());
  format.setForeground(palette().color(QPalette::Text));
  return format;
}

void StyledTextView::writeSpans(QTextCursor& cursor, const StyledSpans& spans, const QTextCharFormat& base) {
  for (const StyledSpan& span : spans) {
    QTextCharFormat format = base;
    if (span.style.bold) format.setFontWeight(QFont::Bold);
    if (span.style.italic) format.setFontItalic(true);
    if (span.style.underline) format.setFontUnderline(true);
    if (span.style.strike) format.setFontStrikeOut(true);
    if (span.style.marked) format.setBackground(QColor(QString::fromLatin1(kHighlightColour)));
    if (span.style.code) format.setFontFamilies({QStringLiteral("monospace")});
    if (!span.target.isEmpty()) {
      format.setAnchor(true);
      // The index is the list's size before the append below: with two targets stored, this link
      // becomes "cvx-tap:2" and its URL lands at place 2. Appending first would shift the link to
      // a place that does not exist yet.
      format.setAnchorHref(kTargetPrefix + QString::number(tapTargets_.size()));
      format.setProperty(kTargetIndex, static_cast<int>(tapTargets_.size()));
      format.setForeground(palette().color(QPalette::Link));
      format.setFontUnderline(true);
      tapTargets_.append(span.target);
    }
    if (span.isMath) {
      insertMath(cursor, span.math, format);
      continue;
    }
    // A newline becomes a new block that keeps the current block format. "a\n\nb" splits into "a",
    // "" and "b", giving two block breaks and no text for the middle one; a span without a newline
    // goes on in the current block.
    const QStringList lines = span.text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) cursor.insertBlock(cursor.blockFormat(), format);
      if (!lines[i].isEmpty()) cursor.insertText(lines[i], format);
    }
  }
}

void StyledTextView::insertMath(QTextCursor& cursor, const MathSource& math, const QTextCharFormat& format) {
  if (math.formula.trimmed().isEmpty()) return;
  const MathStyle style = math.kind == ContentSpanKind::displayMath ? MathStyle::display : MathStyle::text;
  std::optional<MathBox> box = typesetter_.typeset(math.formula, style, format.font());
  if (!box) {
    // What cannot be typeset is shown as its source in the surrounding style.
    cursor.insertText(math.source, format);
    return;
  }
  // The box is stored first, so its index is the new size less one. An index survives the vector
  // growing, where a pointer to the box would not.
  formulas_.push_back(std::move(*box));
  QTextCharFormat object = format;
  object.setObjectType(kMathObjectType);
  object.setProperty(kFormulaIndex, static_cast<int>(formulas_.size() - 1));
  object.setVerticalAlignment(QTextCharFormat::AlignMiddle);
  cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
}

void StyledTextView::writeDisplayMath(QTextCursor& cursor, const MathSource& math, bool firstBlock) {
  if (math.formula.trimmed().isEmpty()) return;
  QTextBlockFormat block;
  block.setTopMargin(6);
  block.setBottomMargin(6);
  // The first formula reuses the block the cursor is in; inserting one would leave an empty
  // paragraph above it.
  if (firstBlock) cursor.setBlockFormat(block);
  else cursor.insertBlock(block);
  insertMath(cursor, {ContentSpanKind::displayMath, math.formula, math.source}, baseFormat());
}

// Gives -1 where there is no link of this view, and the number after the prefix otherwise, so
// "cvx-tap:12" gives 12.
int StyledTextView::targetAt(const QPoint& position) const {
  const QString href = anchorAt(position);
  if (!href.startsWith(kTargetPrefix)) return -1;
  return href.mid(kTargetPrefix.size()).toInt();
}

void StyledTextView::activate(int index) {
  // A click beside a link arrives here as -1 and ends without effect.
  if (index < 0 || index >= tapTargets_.size()) return;
  const QUrl& target = tapTargets_[index];
  if (linkHandler_) {
    linkHandler_(target);
    return;
  }
  if (!launcher_.canLaunch(target)) {
    Log::warn(QStringLiteral("[render] link refused"), {UrlLogField(QStringLiteral("url"), target.toString())});
    return;
  }
  launcher_.launch(target);
}

void StyledTextView::changeEvent(QEvent* event) {
  QTextEdit::changeEvent(event);
  // The text formats carry the palette's colours; a theme change needs them written again.
  if (event->type() == QEvent::PaletteChange) rebuild();
}

void StyledTextView::mouseMoveEvent(QMouseEvent* event) {
  viewport()->setCursor(targetAt(event->position().toPoint()) >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
  QTextEdit::mouseMoveEvent(event);
}

void StyledTextView::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  // The base class has settled the selection by now, so a drag that selected text across a link
  // does not open it.
  if (event->button() == Qt::LeftButton && !textCursor().hasSelection()) activate(targetAt(event->position().toPoint()));
}

} // namespace corvane

#include "styled_text_view.moc"
