#pragma once

#include <QAbstractButton>
#include <QIcon>
#include <QString>

namespace corvane {

// What one entry of an editor popup shows. The entry is enabled exactly when it has no disabled reason; the
// reason then stands beneath the label in place of the subtitle.
struct MenuEntry {
  QString key;
  QIcon icon;
  QString label;
  // Shown at the entry's right end; the entry takes it over.
  QWidget* trailing = nullptr;
  QString subtitle;
  QString disabledReason;
  // The entry's object name when set, else its key.
  QString elementKey;
  // Written in the error colour.
  bool destructive = false;
};

// One popup entry, 48 px high: icon, label, the optional subtitle line and trailing element.
class MenuEntryItem : public QAbstractButton {
  Q_OBJECT

 public:
  static constexpr int kHeight = 48;

  explicit MenuEntryItem(MenuEntry entry, QWidget* parent = nullptr);

  const QString& key() const { return entry_.key; }
  const QString& label() const { return entry_.label; }
  // The line beneath the label: the disabled reason, else the subtitle.
  QString subtitleLine() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QFont subtitleFont() const;

  MenuEntry entry_;
};

} // namespace corvane
