#pragma once

#include <QWidget>

#include <optional>

class QTextEdit;
class QToolButton;

namespace corvane {

// A model's reasoning behind a "Reasoning" line that opens and closes it ("reasoning-toggle",
// "reasoning-text"). It starts as its caller says; once the user toggles it, their choice holds
// for the life of the view, also when the caller gives new text or another start value.
class ReasoningView : public QWidget {
  Q_OBJECT
 public:
  ReasoningView(const QString& reasoning, bool startsExpanded, QWidget* parent = nullptr);

  // What the caller shows now, on every rebuild (while a reply streams, at each delta).
  void setReasoning(const QString& reasoning, bool startsExpanded);
  bool isExpanded() const { return userExpanded_.value_or(startsExpanded_); }
  void toggle();

 private:
  void refresh();

  QToolButton* toggle_ = nullptr;
  QTextEdit* text_ = nullptr;
  bool startsExpanded_ = false;
  std::optional<bool> userExpanded_;
};

} // namespace corvane
