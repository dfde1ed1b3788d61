/*
 * Shows one found paper as a clickable tile and opens its abstract page. The constructor creates
 * the labels and then calls refreshStyles(), which sets the colours taken from the palette and
 * runs again when the theme changes. Authors and abstract get a widget only when there is text to
 * show.
 */
#include "articles/ui/paper_result_tile.h"

#include "app/frame/clamped_text.h"
#include "app/frame/plain_text.h"
#include "articles/ui/link_text_style.h"
#include "platform/url_launcher.h"
#include "view/arxiv_abstract_url.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace corvane {

// Joins only the parts that are known. A paper created "2017-06-12" in cs.CL and cs.LG with the
// topic "Attention" gives "2017 · cs.CL cs.LG · Attention"; without a topic the line ends after
// the categories.
QString paperDetailsLine(const FoundPaper& found) {
  QStringList parts;
  const std::optional<QString>& created = found.paper.created;
  if (created && created->size() >= 4) parts << created->left(4);
  if (!found.paper.categories.isEmpty()) parts << found.paper.categories.join(u' ');
  if (found.topicLabel && !found.topicLabel->isEmpty()) parts << *found.topicLabel;
  return parts.join(QStringLiteral(" · "));
}

namespace {

// Trimming makes a text of nothing but spaces count as missing.
QString knownText(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

} // namespace

PaperResultTile::PaperResultTile(FoundPaper found, UrlLauncher& launcher, QWidget* parent)
    : QWidget(parent), found_(std::move(found)), launcher_(launcher) {
  setObjectName(QStringLiteral("paper_result_tile"));
  setCursor(Qt::PointingHandCursor);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(16, 10, 16, 10);
  column->setSpacing(2);
  title_ = plainLabel(found_.paper.title, this);
  title_->setWordWrap(true);
  QFont titleFont = title_->font();
  titleFont.setWeight(QFont::DemiBold);
  title_->setFont(titleFont);
  column->addWidget(title_);
  id_ = plainLabel(QStringLiteral("arXiv:") + found_.paper.id, this);
  column->addWidget(id_);
  details_ = plainLabel(paperDetailsLine(found_), this);
  QFont small = details_->font();
  // Relative to the label's own font: 10 points become 8.5.
  small.setPointSizeF(small.pointSizeF() * 0.85);
  details_->setFont(small);
  column->addWidget(details_);
  if (const QString authors = knownText(found_.paper.authors); !authors.isEmpty()) {
    authors_ = new ClampedText(1, this);
    authors_->setText(authors);
    column->addWidget(authors_);
  }
  if (const QString abstract = knownText(found_.paper.abstract); !abstract.isEmpty()) {
    abstract_ = new ClampedText(3, this);
    abstract_->setText(abstract);
    column->addWidget(abstract_);
  }
  // Comes last because it dereferences the id and details labels.
  refreshStyles();
}

void PaperResultTile::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the tile, so pressing and then dragging off it opens nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) launcher_.launch(arxivAbstractUrl(found_.paper.id));
}

void PaperResultTile::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // refreshStyles() changes only the child labels, so it does not set off another palette change
  // on the tile itself.
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) refreshStyles();
}

void PaperResultTile::refreshStyles() {
  // Colours are read from the tile's palette, since the labels' own palettes hold the overrides
  // set here earlier.
  applyTextStyle(*id_, linkTextStyle(palette()));
  const QColor muted = palette().color(QPalette::PlaceholderText);
  QPalette mutedPalette = details_->palette();
  mutedPalette.setColor(QPalette::WindowText, muted);
  details_->setPalette(mutedPalette);
}

} // namespace corvane
