#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace corvane {

// The branch waiting to be pasted, application-wide: copied or cut in a map, pasted in another.
class EditorClipboard : public QObject {
  Q_OBJECT

 public:
  struct HeldBranch {
    QString title;
    bool cut = false;
  };

  using QObject::QObject;

  const std::optional<HeldBranch>& heldValue() const { return held_; }
  void hold(HeldBranch branch) {
    held_ = std::move(branch);
    emit changed();
  }
  void clearHeldValue() {
    held_.reset();
    emit changed();
  }

 signals:
  void changed();

 private:
  std::optional<HeldBranch> held_;
};

} // namespace corvane
