#pragma once

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

namespace corvane::test {

// Answers the application's modal dialogs as they open, in turn: each answer waits for a shown
// dialog with its object name, then acts on it, once per dialog. Records every dialog it answered.
class DialogScript : public QObject {
 public:
  using Answer = std::function<void(QDialog&)>;

  DialogScript() {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { answerNext(); });
    timer_.start();
  }

  void expect(QString dialogName, Answer answer) { answers_.push_back({std::move(dialogName), std::move(answer)}); }
  // Answers every dialog of that name that opens once the queued answers ran out.
  void always(QString dialogName, Answer answer) { standing_.push_back({std::move(dialogName), std::move(answer)}); }
  bool done() const { return answers_.empty(); }

  // The dialogs answered, by object name, with the text of their error line when they have one.
  QStringList seen;

  static void click(QDialog& dialog, const QString& button) {
    if (auto* found = dialog.findChild<QPushButton*>(button)) found->click();
  }
  static void type(QDialog& dialog, const QString& field, const QString& text) {
    if (auto* found = dialog.findChild<QLineEdit*>(field)) found->setText(text);
  }

 private:
  void answerNext() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QDialog*>(widget);
      if (!dialog || !dialog->isVisible() || dialog->property("scriptAnswered").toBool()) continue;
      Answer answer;
      if (!answers_.empty()) {
        if (dialog->objectName() != answers_.front().first) continue;
        answer = std::move(answers_.front().second);
        answers_.pop_front();
      } else {
        for (const auto& [name, standing] : standing_)
          if (name == dialog->objectName()) answer = standing;
        if (!answer) continue;
      }
      const auto* error = dialog->findChild<QLabel*>(QStringLiteral("share_import_error"));
      seen << dialog->objectName() + (error && !error->text().isEmpty() ? QStringLiteral(": ") + error->text() : QString());
      dialog->setProperty("scriptAnswered", true);
      answer(*dialog);
      return;
    }
  }

  QTimer timer_;
  std::deque<std::pair<QString, Answer>> answers_;
  std::vector<std::pair<QString, Answer>> standing_;
};

} // namespace corvane::test
