#include "settings/ui/model_item_delegate.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QStyle>

namespace corvane {

namespace {

constexpr int kGap = 8;
constexpr int kIcon = 16;

QIcon themedOr(const char* name, QStyle::StandardPixmap fallback) {
  const QIcon themed = QIcon::fromTheme(QLatin1String(name));
  return themed.isNull() ? QApplication::style()->standardIcon(fallback) : themed;
}

// Fixed-width digits: the toolkit offers no tabular figures, so sizes use the fixed font.
QFont sizeFont(const QFont& base) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(base.pointSizeF());
  return font;
}

struct Trailing {
  QString notOffered;
  QString size;
  bool tools = false;
  QVariant present;

  explicit Trailing(const QModelIndex& index)
      : notOffered(index.data(modelNotOfferedRole).toBool() ? QStringLiteral("not offered") : QString()),
        size(index.data(modelSizeRole).toString()), tools(index.data(modelUsesToolsRole).toBool()),
        present(index.data(modelPresentRole)) {}

  int width(const QFont& font) const {
    int total = 0;
    if (!notOffered.isEmpty()) total += kGap + QFontMetrics(font).horizontalAdvance(notOffered);
    if (!size.isEmpty()) total += kGap + QFontMetrics(sizeFont(font)).horizontalAdvance(size);
    // Both icon places are kept on every item, so the sizes line up down the list.
    return total + 2 * (kGap + kIcon);
  }
};

} // namespace

QIcon ModelItemDelegate::toolsIcon() { return themedOr("applications-engineering", QStyle::SP_FileDialogContentsView); }
QIcon ModelItemDelegate::presentIcon() { return themedOr("object-select", QStyle::SP_DialogApplyButton); }
QIcon ModelItemDelegate::absentIcon() { return themedOr("folder-download", QStyle::SP_ArrowDown); }

void ModelItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QStyleOptionViewItem item = option;
  initStyleOption(&item, index);
  const QString name = item.text;
  item.text.clear();
  QStyle* style = item.widget ? item.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);

  const Trailing trailing(index);
  const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(4, 0, -4, 0);
  const bool selected = item.state & QStyle::State_Selected;
  painter->save();
  painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const int nameWidth = std::max(0, area.width() - trailing.width(item.font));
  painter->setFont(item.font);
  painter->drawText(QRect(area.left(), area.top(), nameWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(item.font).elidedText(name, Qt::ElideRight, nameWidth));
  int x = area.left() + nameWidth;
  const auto text = [&](const QString& value, const QFont& font, QPalette::ColorRole role) {
    if (value.isEmpty()) return;
    x += kGap;
    const int width = QFontMetrics(font).horizontalAdvance(value);
    painter->setFont(font);
    painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : role));
    painter->drawText(QRect(x, area.top(), width, area.height()), Qt::AlignVCenter | Qt::AlignLeft, value);
    x += width;
  };
  const auto icon = [&](const QIcon* shown) {
    x += kGap;
    if (shown) shown->paint(painter, QRect(x, area.center().y() - kIcon / 2, kIcon, kIcon));
    x += kIcon;
  };
  text(trailing.notOffered, item.font, QPalette::PlaceholderText);
  text(trailing.size, sizeFont(item.font), QPalette::PlaceholderText);
  const QIcon tools = toolsIcon();
  const QIcon presence = trailing.present.toBool() ? presentIcon() : absentIcon();
  icon(trailing.tools ? &tools : nullptr);
  icon(trailing.present.isValid() ? &presence : nullptr);
  painter->restore();
}

QSize ModelItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.rwidth() += Trailing(index).width(option.font) + 8;
  size.setHeight(std::max(size.height(), kIcon + 6));
  return size;
}

} // namespace corvane
