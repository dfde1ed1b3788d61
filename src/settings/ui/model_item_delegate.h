#pragma once

#include <QStyledItemDelegate>

namespace corvane {

// What a model list item carries beside its display name, drawn after it in the open list; the
// closed dropdown shows the name only.
enum ModelItemRole {
  modelIdRole = Qt::UserRole,
  modelNotOfferedRole,  // bool: the server was found not to serve it
  modelSizeRole,        // text, empty when unknown
  modelUsesToolsRole,   // bool: the catalogue marks its tool use as proven
  modelPresentRole,     // bool when the runtime said whether it holds the model, else none
};

// Draws a model item: its name, then "not offered", the size in fixed-width digits so sizes line
// up, a tools icon and a tick (held) or a cloud-download icon (not held).
class ModelItemDelegate : public QStyledItemDelegate {
  Q_OBJECT
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  // The icons the trailing marks use; none of them is null, themed or not.
  static QIcon toolsIcon();
  static QIcon presentIcon();
  static QIcon absentIcon();
};

} // namespace corvane
