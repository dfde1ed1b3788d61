#pragma once

#include "app/frame/app_dialog.h"
#include "model/node_style.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace corvane {

// "Node style": shape, the three colours, font and border of one node. Every
// control replaces the working style by a copy with its one field changed;
// "Apply" hands the working style back and nothing is written while the editor
// is open. As a dialog it has a close button; as a bottom sheet it has a drag
// handle instead.
class NodeStyleEditor : public AppDialog {
  Q_OBJECT
 public:
  NodeStyleEditor(const NodeStyle& style, bool asDialog, QWidget* parent = nullptr);
  ~NodeStyleEditor() override;

  const NodeStyle& workingStyle() const { return working_; }
  // The working style after "Apply"; nothing after any other way of closing.
  const std::optional<NodeStyle>& applied() const { return applied_; }
  bool shownAsDialog() const { return asDialog_; }

  // The body's controls; made before the frame, which carries them.
  struct Controls;

 private:
  NodeStyleEditor(const NodeStyle& style, bool asDialog, std::unique_ptr<Controls> controls, QWidget* parent);
  void setWorking(NodeStyle style);
  void showWorking();

  std::unique_ptr<Controls> controls_;
  NodeStyle working_;
  bool asDialog_;
  std::optional<NodeStyle> applied_;
};

// Opens the editor over `parent` (a dialog when `asDialog`, else a bottom sheet
// of its window) and returns the applied style.
QCoro::Task<std::optional<NodeStyle>> editNodeStyle(QWidget* parent, NodeStyle style, bool asDialog);

} // namespace corvane
