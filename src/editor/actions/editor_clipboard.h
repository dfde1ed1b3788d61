#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

enum class ClipboardMode { copy, cut };

// A reference to a branch, not a copy of it: the nodes are read from their map when pasted.
struct ClipboardContent {
  ClipboardMode mode = ClipboardMode::copy;
  QString sourceMapId;
  QString sourceSheetId;
  QString rootNodeId;
  QString title; // the root's text when it was copied or cut

  bool operator==(const ClipboardContent&) const = default;
};

// The branch waiting to be pasted, application-wide: copied or cut in one map, pasted in the same
// or another. Not the system clipboard.
class EditorClipboard : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  const std::optional<ClipboardContent>& heldValue() const { return held_; }
  void hold(ClipboardContent content) {
    held_ = std::move(content);
    emit changed();
  }
  void clearHeldValue() {
    if (!held_) return;
    held_.reset();
    emit changed();
  }

 signals:
  void changed();

 private:
  std::optional<ClipboardContent> held_;
};

} // namespace corvane
