#include "app/frame/line_icon.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

namespace corvane {
namespace {

// A line icon painted when first used shows what the one painted at once shows: the same pixmap
// for every size, pixel ratio, mode and state it is asked for (sizes between those painted are
// scaled from the one the icon picks), painted into a rectangle at any alignment, with the same
// sizes reported. Asked in a shuffled order, so that no size is answered from an earlier one's work.
TEST(LineIcon, PaintedOnFirstUseShowsWhatPaintingEveryPixmapAtOnceShows) {
  QPalette palette;
  palette.setColor(QPalette::WindowText, QColor(0x20, 0x30, 0x40));
  palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0xa0, 0xa0, 0xa8));
  const struct {
    const char* name;
    std::function<void(QPainter&)> draw;
    QColor color;
    double strokeWidth;
  } icons[]{{"sparkle", drawSparkle, {}, 1.8}, {"padlock in a colour", drawPadlock, QColor(0xd0, 0x40, 0x20), 2.4}};
  for (const auto& icon : icons) {
    SCOPED_TRACE(icon.name);
    const QIcon whenShown = lineIcon(icon.draw, palette, icon.color, icon.strokeWidth);
    const QIcon atOnce = paintedLineIcon(icon.draw, palette, icon.color, icon.strokeWidth);
    for (const QIcon::Mode mode : {QIcon::Disabled, QIcon::Normal, QIcon::Selected, QIcon::Active})
      for (const QIcon::State state : {QIcon::On, QIcon::Off})
        for (const int size : {20, 64, 13, 24, 100, 16, 31})
          for (const qreal ratio : {2.0, 1.0, 1.25, 3.0}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", state " << state << ", size " << size << " at "
                                            << ratio);
            const QPixmap shown = whenShown.pixmap(QSize(size, size), ratio, mode, state);
            const QPixmap painted = atOnce.pixmap(QSize(size, size), ratio, mode, state);
            EXPECT_EQ(shown.devicePixelRatio(), painted.devicePixelRatio());
            EXPECT_EQ(shown.toImage(), painted.toImage());
            EXPECT_EQ(whenShown.actualSize(QSize(size, size), mode, state), atOnce.actualSize(QSize(size, size), mode, state));
          }
    for (const QRect& rect : {QRect(3, 5, 24, 24), QRect(0, 0, 40, 22), QRect(7, 1, 17, 33)})
      for (const Qt::Alignment alignment : {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignBottom})
        for (const qreal ratio : {1.0, 2.0}) {
          SCOPED_TRACE(testing::Message() << "painted into " << rect.width() << " by " << rect.height() << " at " << ratio);
          const auto paintedInto = [&](const QIcon& shown) {
            QImage image(QSize(48, 48) * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            shown.paint(&painter, rect, alignment, QIcon::Normal, QIcon::Off);
            painter.end();
            return image;
          };
          EXPECT_EQ(paintedInto(whenShown), paintedInto(atOnce));
        }
    EXPECT_EQ(whenShown.availableSizes(QIcon::Normal), atOnce.availableSizes(QIcon::Normal));
    EXPECT_EQ(whenShown.availableSizes(QIcon::Disabled), atOnce.availableSizes(QIcon::Disabled));
    EXPECT_FALSE(whenShown.isNull());
  }
}

} // namespace
} // namespace corvane
