#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>

#include <optional>

namespace corvane {

// Where the user left the view of one sheet: the scale and the scene point at the viewport's
// centre, relative to the sheet root's centre so that it survives a move of the whole sheet.
struct SavedView {
  double scale = 1;
  double centreDx = 0;
  double centreDy = 0;

  bool operator==(const SavedView&) const = default;
};

bool isValidSavedView(const SavedView& view);

// The view now, or none when it cannot be described (no viewport yet, a matrix that cannot be
// inverted, a result that is not finite).
std::optional<SavedView> viewCentreAndScale(const QTransform& matrix, QSizeF viewport, QPointF rootCentre);

// The matrix that brings a saved view back, its scale clamped to the zoom range; none when the
// view is invalid or no node centre would lie inside the viewport.
std::optional<QTransform> restoredTransform(const SavedView& view, QPointF rootCentre, QSizeF viewport,
                                            const QList<QPointF>& nodeCentres);

// The saved_at a new row of `sheetId` takes: now, unless the map's newest row is from this
// second or later (a clock step, two sheets in one second), in which case it is that row's time
// for the same sheet and one second after it for another, so the sheet viewed last is newest.
qint64 savedAtForWrite(qint64 nowSeconds, const std::optional<std::pair<QString, qint64>>& newestRow,
                       const QString& sheetId);

} // namespace corvane
