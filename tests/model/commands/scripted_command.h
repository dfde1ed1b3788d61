/*
 * Lets a test watch and steer the order in which commands run: each run leaves a line in the
 * test's journal, then calls the callback given for that direction, if there is one.
 */
#pragma once

#include "model/commands/edit_command.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace corvane::test {

// A command whose steps are given by the test; each run is appended to `journal` as
// "<label> execute" or "<label> undo".
class ScriptedCommand : public EditCommand {
 public:
  ScriptedCommand(QString label, QStringList& journal, std::function<void()> onExecute = {},
                  std::function<void()> onUndo = {})
      : label_(std::move(label)), journal_(journal), onExecute_(std::move(onExecute)), onUndo_(std::move(onUndo)) {}

  QString label() const override { return label_; }
  void execute() override {
    // Written before the callback, so a step that throws still shows in the journal as having run.
    journal_ << label_ + QStringLiteral(" execute");
    if (onExecute_) onExecute_();
  }
  void undo() override {
    journal_ << label_ + QStringLiteral(" undo");
    if (onUndo_) onUndo_();
  }

 private:
  QString label_;
  // Held by reference: the journal must outlive the command, and commands that share one record
  // their order relative to each other.
  QStringList& journal_;
  std::function<void()> onExecute_;
  std::function<void()> onUndo_;
};

inline std::shared_ptr<ScriptedCommand> scripted(const QString& label, QStringList& journal,
                                                 std::function<void()> onExecute = {},
                                                 std::function<void()> onUndo = {}) {
  return std::make_shared<ScriptedCommand>(label, journal, std::move(onExecute), std::move(onUndo));
}

} // namespace corvane::test
