#pragma once

#include "ai/providers/chat_message.h"

#include <QList>
#include <QWidget>

namespace corvane {

class UrlLauncher;

// What an extend run's result rests on, each line only when it applies: how many edits were left
// out for naming a paper no tool returned, the papers the run used, and that it was answered
// without article data.
class ExtendResultNotes : public QWidget {
  Q_OBJECT
 public:
  // The papers show only with a way to open their pages.
  ExtendResultNotes(int leftOut, const QList<PaperSource>& papers, bool answeredWithoutArticleData, UrlLauncher* links,
                    QWidget* parent = nullptr);

  // Whether any line applies.
  static bool applies(int leftOut, const QList<PaperSource>& papers, bool answeredWithoutArticleData);
  static QString leftOutText(int leftOut);
};

} // namespace corvane
