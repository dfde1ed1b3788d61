#include "storage/store/maps/node_place_table.h"

#include <gtest/gtest.h>

#include <QList>

#include <algorithm>
#include <numeric>
#include <random>

namespace corvane {
namespace {

// A list of ids edited at random, as the provider reshapes its node list (some entries removed,
// then some added at places of the result), each step checked against the table of every id's
// place renumbered afresh, over many more steps than the table notes before it renumbers itself.
TEST(NodePlaceTable, EveryPlaceAfterAChainOfReshapesIsTheOneTheEditedListGives) {
  std::mt19937 random(1805);
  const auto below = [&](qsizetype bound) {
    return qsizetype(std::uniform_int_distribution<qsizetype>(0, bound - 1)(random));
  };
  QList<QString> list;
  NodePlaceTable table;
  int named = 0;
  for (; named < 200; ++named) {
    list.append(QStringLiteral("n%1").arg(named));
    table.insert(list.back(), list.size() - 1);
  }
  for (size_t step = 0; step < 5 * NodePlaceTable::kMaxNoted; ++step) {
    std::vector<qsizetype> removed;
    for (qsizetype at = 0; at < list.size(); ++at)
      if (below(step % 7 == 0 ? 3 : 60) == 0) removed.push_back(at);
    QList<QString> next;
    std::vector<QString> gone;
    for (qsizetype at = 0, k = 0; at < list.size(); ++at) {
      if (size_t(k) < removed.size() && removed[size_t(k)] == at) {
        table.remove(list[at]);
        gone.push_back(list[at]);
        ++k;
      } else {
        next.append(list[at]);
      }
    }
    // Added places in the result, distinct and ascending, as the loader's order gives them.
    const qsizetype adding = step % 5 == 0 ? 0 : below(6);
    std::vector<qsizetype> addedAt(size_t(next.size() + adding));
    std::iota(addedAt.begin(), addedAt.end(), 0);
    std::shuffle(addedAt.begin(), addedAt.end(), random);
    addedAt.resize(size_t(adding));
    std::sort(addedAt.begin(), addedAt.end());
    NodePlaceTable::Reshape reshape{removed, {}};
    for (size_t k = 0; k < addedAt.size(); ++k) reshape.keptBefore.push_back(addedAt[k] - qsizetype(k));
    std::vector<QString> addedIds;
    for (const qsizetype at : addedAt) {
      addedIds.push_back(QStringLiteral("n%1").arg(named++));
      next.insert(at, addedIds.back());
    }
    table.reshape(reshape);
    for (size_t k = 0; k < addedAt.size(); ++k) table.insert(addedIds[k], addedAt[k]);
    list = next;
    for (qsizetype at = 0; at < list.size(); ++at)
      ASSERT_EQ(table.place(list[at]), at) << "step " << step << ", " << list[at].toStdString();
    for (const QString& id : gone) ASSERT_FALSE(table.place(id).has_value()) << id.toStdString();
  }
}

} // namespace
} // namespace corvane
