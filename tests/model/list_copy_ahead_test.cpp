#include "model/list_copy_ahead.h"

#include <QHash>
#include <QString>

#include <gtest/gtest.h>

namespace corvane {
namespace {

QList<QString> numbered(int count, const QString& prefix = QStringLiteral("n")) {
  QList<QString> list;
  for (int i = 0; i < count; ++i) list.append(prefix + QString::number(i));
  return list;
}

// The copy is handed over once, for the list it was made of only, in storage of its own; a later
// start or a drop lets the earlier one go.
TEST(ListCopyAhead, HandsItsCopyOverOnceAndOnlyForTheListItWasMadeOf) {
  const QList<QString> shown = numbered(2000);
  const QList<QString> equalButAnother = numbered(2000);
  ListCopyAhead<QString> ahead;
  EXPECT_FALSE(ahead.takeFor(shown)) << "nothing was started";

  ahead.start(shown);
  EXPECT_FALSE(ahead.takeFor(equalButAnother)) << "handed over for a list of the same entries";
  std::optional<QList<QString>> copy = ahead.takeFor(shown);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, shown);
  EXPECT_TRUE(copy->isDetached());
  EXPECT_FALSE(copy->isSharedWith(shown));
  EXPECT_FALSE(ahead.takeFor(shown)) << "handed over twice";

  ahead.start(shown);
  const QList<QString> later = numbered(10, QStringLiteral("later"));
  ahead.start(later);
  EXPECT_FALSE(ahead.takeFor(shown)) << "a copy started before the last one";
  copy = ahead.takeFor(later);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, later);

  ahead.start(shown);
  ahead.drop();
  EXPECT_FALSE(ahead.takeFor(shown)) << "a dropped copy";
}

// What the worker builds beside the copy is handed over with it, for that list only.
TEST(ListCopyAhead, HandsTheTableBuiltBesideTheCopyOverWithIt) {
  ListCopyAhead<QString, QHash<QString, qsizetype>> ahead([](const QList<QString>& list) {
    QHash<QString, qsizetype> places;
    for (qsizetype i = 0; i < list.size(); ++i) places.insert(list[i], i);
    return places;
  });
  const QList<QString> shown = numbered(3000);
  ahead.start(shown);
  QHash<QString, qsizetype> places{{QStringLiteral("left over"), 7}};
  EXPECT_FALSE(ahead.takeFor(numbered(3000), &places));
  EXPECT_EQ(places.size(), 1) << "a table handed over for another list";
  const std::optional<QList<QString>> copy = ahead.takeFor(shown, &places);
  ASSERT_TRUE(copy);
  EXPECT_EQ(*copy, shown);
  ASSERT_EQ(places.size(), shown.size());
  for (qsizetype i = 0; i < shown.size(); ++i) EXPECT_EQ(places.value(shown[i], -1), i);
}

} // namespace
} // namespace corvane
