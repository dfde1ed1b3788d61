#include "model/recycled_list.h"

#include <QString>

#include <gtest/gtest.h>

namespace corvane {
namespace {

QList<QString> numbered(int count) {
  QList<QString> list;
  for (int i = 0; i < count; ++i) list.append(QString::number(i));
  return list;
}

// Each patch equals the list with its entries replaced; a version a reader holds never changes;
// once no reader holds the version before the current one, the next patch writes into it.
TEST(RecycledList, PatchesReuseTheVersionNoOneHoldsAndLeaveHeldOnesAsTheyWere) {
  RecycledList<QString> list(numbered(6));
  QList<QString> expected = numbered(6);
  std::vector<QList<QString>> held{list.list()};
  std::vector<QList<QString>> heldAsSeen{numbered(6)};
  const struct {
    std::vector<std::pair<qsizetype, QString>> entries;
    bool releaseOlder;
    bool reused;
  } steps[]{
      {{{1, QStringLiteral("a")}}, false, false},                           // no spare yet
      {{{2, QStringLiteral("b")}, {4, QStringLiteral("c")}}, false, false}, // the spare is held
      {{{1, QStringLiteral("d")}}, true, true},                             // released: written into
      {{{5, QStringLiteral("e")}}, true, true},
      {{}, true, true},
      {{{0, QStringLiteral("f")}, {1, QStringLiteral("g")}}, false, false},
  };
  for (const auto& step : steps) {
    // The storage of the version before the current one: the spare a patch may write into.
    const QString* spare = held.size() > 1 ? held[held.size() - 2].constData() : nullptr;
    if (step.releaseOlder) {
      held.erase(held.begin(), held.end() - 1);
      heldAsSeen.erase(heldAsSeen.begin(), heldAsSeen.end() - 1);
    }
    for (const auto& [at, value] : step.entries) expected[at] = value;
    list.replace(step.entries);
    EXPECT_EQ(list.list(), expected);
    EXPECT_EQ(list.list().constData() == spare, step.reused);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], heldAsSeen[i]) << "a held version changed";
    held.push_back(list.list());
    heldAsSeen.push_back(QList<QString>(list.list().begin(), list.list().end()));
  }
}

TEST(RecycledList, AdoptingAnotherListStartsAfresh) {
  RecycledList<QString> list(numbered(3));
  list.replace({{0, QStringLiteral("x")}});
  const QList<QString> other = numbered(5);
  list.adopt(other);
  EXPECT_TRUE(list.list().isSharedWith(other));
  list.replace({{4, QStringLiteral("y")}});
  QList<QString> expected = numbered(5);
  expected[4] = QStringLiteral("y");
  EXPECT_EQ(list.list(), expected);
  EXPECT_EQ(other, numbered(5));
}

} // namespace
} // namespace corvane
