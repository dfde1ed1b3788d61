#include "ai/map/ui/extend_result_notes.h"

#include "ai/providers/ai_errors.h"
#include "app/frame/plain_text.h"

#include <QLabel>
#include <QVBoxLayout>

namespace corvane {

namespace {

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
                                     QWidget* parent)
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
  if (!papers.isEmpty()) {
    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("extend_papers"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    rows->addWidget(plainLabel(QStringLiteral("Sources (") + QString::number(papers.size()) + u')', list));
    for (const PaperSource& paper : papers)
      rows->addWidget(mutedLine(paper.title + QStringLiteral(" · arXiv:") + paper.arxivId, list));
    column->addWidget(list);
  }
  if (answeredWithoutArticleData) {
    QLabel* line = mutedLine(QStringLiteral("Answered without article data"), this);
    line->setObjectName(QStringLiteral("extend_without_article_data"));
    column->addWidget(line);
  }
}

} // namespace corvane
