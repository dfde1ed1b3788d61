/*
 * Shows small notes under an extend result: edits left out, the papers used and a missing article
 * data hint. Callers ask applies() first and then build the widget with the same values, which are
 * laid out once and not updated afterwards.
 */
#include "ai/map/ui/extend_result_notes.h"

#include "ai/providers/ai_errors.h"
#include "app/frame/plain_text.h"
#include "articles/ui/sources_list.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

// Muting lowers the opacity of the label's own text colour to 0.75 instead of choosing a grey, so
// it suits light and dark palettes alike.
QLabel* mutedLine(const QString& text, QWidget* parent) {
  QLabel* label = plainLabel(text, parent);
  label->setWordWrap(true);
  QPalette palette = label->palette();
  QColor muted = palette.color(QPalette::WindowText);
  muted.setAlphaF(0.75);
  palette.setColor(QPalette::WindowText, muted);
  label->setPalette(palette);
  return label;
}

} // namespace

bool ExtendResultNotes::applies(int leftOut, const QList<PaperSource>& papers, bool answeredWithoutArticleData) {
  return leftOut != 0 || !papers.isEmpty() || answeredWithoutArticleData;
}

QString ExtendResultNotes::leftOutText(int leftOut) {
  return QStringLiteral("Left out ") + countedNoun(leftOut, "change") + QStringLiteral(" naming a paper no tool returned.");
}

ExtendResultNotes::ExtendResultNotes(int leftOut, const QList<PaperSource>& papers, bool answeredWithoutArticleData,
                                     UrlLauncher* links, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("extend_result_notes"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 8, 0, 0);
  column->setSpacing(4);
  if (leftOut > 0) {
    QLabel* line = mutedLine(leftOutText(leftOut), this);
    line->setObjectName(QStringLiteral("extend_left_out"));
    column->addWidget(line);
  }
  // The list takes the launcher by reference, so the null check has to come before the
  // dereference.
  if (!papers.isEmpty() && links) column->addWidget(new SourcesList(papers, *links, this));
  if (answeredWithoutArticleData) {
    QLabel* line = mutedLine(QStringLiteral("Answered without article data"), this);
    line->setObjectName(QStringLiteral("extend_without_article_data"));
    column->addWidget(line);
  }
}

} // namespace corvane
