#include "model/recycled_list.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <optional>
#include <random>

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

// An entry that counts its copies: moving it costs nothing of note, copying it is what a patch
// should not do for entries it leaves alone.
struct Counted {
  QString text;
  static inline int copies = 0;
  Counted() = default;
  Counted(const char* value) : text(QString::fromLatin1(value)) {}
  Counted(const Counted& other) : text(other.text) { ++copies; }
  Counted(Counted&&) noexcept = default;
  Counted& operator=(const Counted& other) {
    text = other.text;
    ++copies;
    return *this;
  }
  Counted& operator=(Counted&&) noexcept = default;
  bool operator==(const Counted& other) const { return text == other.text; }
};

} // namespace
} // namespace corvane

Q_DECLARE_TYPEINFO(corvane::Counted, Q_RELOCATABLE_TYPE);

namespace corvane {
namespace {

// `count` entries, numbered.
QList<Counted> countedEntries(int count) {
  QList<Counted> entries;
  for (int i = 0; i < count; ++i) entries.append(Counted(QByteArray::number(i).constData()));
  return entries;
}

// Patches that remove and insert entries as well: each equals the list built step by step, held
// versions stay as they were, and once the version before the current one is free it is written
// into, copying only what the last two patches changed instead of every entry.
TEST(RecycledList, PatchesThatRemoveAndInsertEntriesReuseTheSpareToo) {
  QList<Counted> start;
  for (int i = 0; i < 40; ++i) start.append(Counted(QByteArray::number(i).constData()));
  QList<Counted> expected(start.begin(), start.end());
  RecycledList<Counted> list(std::move(start));
  std::vector<QList<Counted>> held{list.list()};
  using Entries = std::vector<std::pair<qsizetype, Counted>>;
  const struct {
    std::vector<qsizetype> removed;
    Entries inserted;
    Entries replaced;
    bool releaseOlder;
    bool reused;
  } steps[]{
      {{3}, {}, {{0, "a"}}, false, false},                  // no spare yet
      {{}, {{2, "b"}, {0, "c"}}, {}, true, true},           // the spare catches up with a removal
      {{36, 0}, {{4, "d"}}, {{1, "e"}}, true, true},        // with two inserts
      {{}, {{0, "f"}, {37, "g"}}, {{3, "h"}}, true, true},  // with two removals and an insert
      {{1, 2, 3}, {}, {}, false, false},                    // the spare is held
      {{}, {{0, "i"}}, {{0, "j"}, {1, "k"}}, false, false}, // and still held
      {{0}, {{5, "l"}, {6, "m"}}, {{2, "n"}}, true, true},
      {{}, {}, {}, true, true},
      {{40}, {{40, "o"}}, {}, true, true},                           // the last entry, then at the end
      {{0, 1, 2, 3}, {{0, "p"}, {1, "q"}, {39, "r"}}, {}, true, true}, // a block, then at both ends
  };
  for (const auto& step : steps) {
    if (step.releaseOlder) held.erase(held.begin(), held.end() - 1);
    std::vector<QList<Counted>> heldAsSeen;
    for (const QList<Counted>& version : held) heldAsSeen.emplace_back(version.begin(), version.end());
    std::vector<qsizetype> removed = step.removed;
    std::sort(removed.rbegin(), removed.rend());
    for (const qsizetype at : removed) expected.removeAt(at);
    Entries inserted = step.inserted;
    std::sort(inserted.begin(), inserted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [at, value] : inserted) expected.insert(at, value);
    for (const auto& [at, value] : step.replaced) expected[at] = value;
    Counted::copies = 0;
    list.patch(step.removed, step.inserted, step.replaced);
    EXPECT_EQ(Counted::copies < 20, step.reused) << Counted::copies << " copies";
    EXPECT_EQ(list.list(), expected);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], heldAsSeen[i]) << "a held version changed";
    held.push_back(list.list());
  }
}

// A list adopted with a copy made of it ahead: the first patch writes into that copy, moving
// entries instead of copying each, while the adopted list stays as it was; a copy that another
// reader holds or of another length is not written into, and a list already current keeps the
// versions it has.
TEST(RecycledList, AListAdoptedWithACopyOfItsOwnIsPatchedInThatCopy) {
  const struct {
    const char* name;
    int spareLength; // entries of the copy handed in
    bool spareHeldElsewhere;
    bool alreadyCurrent;
    bool written;
  } cases[]{
      {"a copy of its own", 30, false, false, true},
      {"a copy another reader holds", 30, true, false, false},
      {"a copy of another length", 29, false, false, false},
      {"the list already current", 30, false, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<Counted> shown = countedEntries(30);
    RecycledList<Counted> list;
    if (c.alreadyCurrent) list.adopt(shown);
    QList<Counted> spare = countedEntries(c.spareLength);
    spare.detach();
    const QList<Counted> otherReader = c.spareHeldElsewhere ? spare : QList<Counted>();
    const Counted* spareStorage = spare.constData();
    list.adopt(shown, std::move(spare));
    EXPECT_TRUE(list.list().isSharedWith(shown));
    QList<Counted> expected(shown.begin(), shown.end());
    expected.removeAt(4);
    expected.insert(0, Counted("a"));
    expected[7] = Counted("b");
    Counted::copies = 0;
    list.patch({4}, {{0, "a"}}, {{7, "b"}});
    EXPECT_EQ(list.list(), expected);
    EXPECT_EQ(list.list().constData() == spareStorage, c.written);
    EXPECT_EQ(Counted::copies < 10, c.written) << Counted::copies << " copies";
    EXPECT_EQ(shown, countedEntries(30)) << "the adopted list changed";
    if (c.spareHeldElsewhere) {
      EXPECT_EQ(otherReader, countedEntries(30)) << "the held copy changed";
    }
    // The next patch writes into the version the first one started from, as after any patch.
    expected.removeAt(0);
    list.patch({0}, {}, {});
    EXPECT_EQ(list.list(), expected);
  }
}

// Entries changed where they stand: the list equals one changed step by step, held versions stay
// as they were, and a reused spare copies only what it lacks of the current version, never the
// changed entries themselves.
TEST(RecycledList, UpdatesChangeEntriesWhereTheyStandAndCatchUpLikePatches) {
  QList<Counted> start;
  for (int i = 0; i < 40; ++i) start.append(Counted(QByteArray::number(i).constData()));
  QList<Counted> expected(start.begin(), start.end());
  RecycledList<Counted> list(std::move(start));
  std::vector<QList<Counted>> held{list.list()};
  const struct {
    std::vector<qsizetype> updated; // each gains a "+"; none: an insert at the front instead
    bool releaseOlder;
    int copies;
  } steps[]{
      {{1, 2}, false, 40},   // no spare yet: the whole list
      {{}, true, 2},         // the insert catches the spare up with both updated entries
      {{0, 5, 7}, true, 1},  // the spare lacks the inserted entry only
      {{5}, true, 3},        // and then the three updated ones
      {{6}, false, 41},      // the spare is held
  };
  for (const auto& step : steps) {
    if (step.releaseOlder) held.erase(held.begin(), held.end() - 1);
    std::vector<QList<Counted>> heldAsSeen;
    for (const QList<Counted>& version : held) heldAsSeen.emplace_back(version.begin(), version.end());
    std::vector<std::pair<qsizetype, Counted>> front;
    front.emplace_back(0, Counted("front"));
    if (step.updated.empty()) expected.insert(0, Counted("front"));
    Counted::copies = 0;
    if (step.updated.empty()) {
      list.patch({}, std::move(front), {});
    } else {
      for (const qsizetype at : step.updated) expected[at].text += '+';
      list.update(step.updated, [](size_t, Counted& entry) { entry.text += '+'; });
    }
    EXPECT_EQ(Counted::copies, step.copies);
    EXPECT_EQ(list.list(), expected);
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i], heldAsSeen[i]) << "a held version changed";
    held.push_back(list.list());
  }
}

// Random chains of patches and updates, the version before the current one now held and now free:
// a reused spare is caught up with the last step and reshaped by the next in one go, so every kind
// of step must follow every other (an entry inserted last time removed now, one replaced last time
// moved or removed, runs of removals or inserts at the same places) and still equal the list
// edited step by step.
TEST(RecycledList, RandomChainsOfStepsEqualTheListEditedStepByStep) {
  std::mt19937 random(18);
  const auto below = [&](qsizetype bound) {
    return qsizetype(std::uniform_int_distribution<qsizetype>(0, bound - 1)(random));
  };
  for (int chain = 0; chain < 200; ++chain) {
    QList<QString> expected = numbered(int(below(12)) + 1);
    RecycledList<QString> list(expected);
    std::optional<QList<QString>> held;
    int label = 0;
    for (int step = 0; step < 12; ++step) {
      held.reset();
      if (below(3) == 0) held = list.list();
      const QList<QString> heldAsSeen = held ? *held : QList<QString>();
      const auto fresh = [&] { return QStringLiteral("v%1.%2").arg(chain).arg(++label); };
      if (below(4) == 0 && !expected.isEmpty()) {
        std::vector<qsizetype> places;
        for (qsizetype at = 0; at < expected.size(); ++at)
          if (below(3) == 0) places.push_back(at);
        std::shuffle(places.begin(), places.end(), random);
        for (const qsizetype at : places) expected[at] += QLatin1Char('+');
        list.update(places, [](size_t, QString& entry) { entry += QLatin1Char('+'); });
      } else {
        std::vector<qsizetype> removed;
        for (qsizetype at = 0; at < expected.size(); ++at)
          if (below(4) == 0) removed.push_back(at);
        std::shuffle(removed.begin(), removed.end(), random);
        std::vector<qsizetype> descending = removed;
        std::sort(descending.rbegin(), descending.rend());
        for (const qsizetype at : descending) expected.removeAt(at);
        const qsizetype insertCount = below(4);
        std::vector<qsizetype> places(size_t(expected.size() + insertCount));
        std::iota(places.begin(), places.end(), 0);
        std::shuffle(places.begin(), places.end(), random);
        places.resize(size_t(insertCount));
        std::sort(places.begin(), places.end());
        std::vector<std::pair<qsizetype, QString>> inserted;
        for (const qsizetype at : places) {
          inserted.emplace_back(at, fresh());
          expected.insert(at, inserted.back().second);
        }
        std::shuffle(inserted.begin(), inserted.end(), random);
        std::vector<std::pair<qsizetype, QString>> replaced;
        // Entries neither inserted nor replaced, changed where they stand.
        std::vector<qsizetype> changed;
        for (qsizetype at = 0; at < expected.size(); ++at) {
          if (std::binary_search(places.begin(), places.end(), at)) continue;
          const qsizetype pick = below(10);
          if (pick < 2) {
            replaced.emplace_back(at, fresh());
            expected[at] = replaced.back().second;
          } else if (pick < 4) {
            changed.push_back(at);
            expected[at] += QLatin1Char('*');
          }
        }
        std::shuffle(changed.begin(), changed.end(), random);
        if (below(2) == 0) {
          list.patch(removed, inserted, replaced, changed, [](size_t, QString& entry) { entry += QLatin1Char('*'); });
        } else {
          for (const qsizetype at : changed) expected[at].chop(1);
          list.patch(removed, inserted, replaced);
        }
      }
      ASSERT_EQ(list.list(), expected) << "chain " << chain << " step " << step;
      if (held) ASSERT_EQ(*held, heldAsSeen) << "a held version changed";
    }
  }
}

// A long run of single removals and inserts anywhere in a list no reader holds, as a run of
// deletes and added children patches a sheet: an edit in the first half moves the entries before
// it and one in the second half those after it, the list growing at either end, and still every
// version equals the list edited step by step and no entry is copied beyond what the last two
// steps wrote.
TEST(RecycledList, RunsOfRemovalsAndInsertsAtEitherEndCopyOnlyWhatTheyWrite) {
  std::mt19937 random(7);
  const auto below = [&](qsizetype bound) {
    return qsizetype(std::uniform_int_distribution<qsizetype>(0, bound - 1)(random));
  };
  QList<Counted> expected = countedEntries(300);
  RecycledList<Counted> list(countedEntries(300));
  list.replace({{0, Counted("0")}}); // the first patch copies: no spare yet
  for (int step = 0; step < 400; ++step) {
    std::vector<qsizetype> removed;
    std::vector<std::pair<qsizetype, Counted>> inserted;
    const qsizetype kind = below(3); // a removal, an insert, or both
    if (kind != 1) {
      removed.push_back(below(expected.size()));
      expected.removeAt(removed.back());
    }
    if (kind != 0) {
      const QByteArray label = "new " + QByteArray::number(step);
      inserted.emplace_back(below(expected.size() + 1), Counted(label.constData()));
      expected.insert(inserted.back().first, inserted.back().second);
    }
    Counted::copies = 0;
    list.patch(removed, std::move(inserted), {});
    ASSERT_LE(Counted::copies, 2) << "step " << step;
    ASSERT_EQ(list.list(), expected) << "step " << step;
  }
}

// Deletes under the root of a flat sheet, each realigning every sibling: a patch that removes an
// entry and replaces nearly all the others copies none of those the last patch replaced into the
// spare first, and the entries it leaves are still caught up.
TEST(RecycledList, PatchesReplacingWhatTheLastReplacedDoNotCopyItFirst) {
  QList<Counted> expected = countedEntries(300);
  RecycledList<Counted> list(countedEntries(300));
  list.replace({{0, Counted("0")}}); // the first patch copies: no spare yet
  for (int step = 0; step < 60; ++step) {
    const qsizetype removed = (step * 37) % expected.size();
    expected.removeAt(removed);
    // Every entry but a few, which keep what the step before left in them.
    std::vector<std::pair<qsizetype, Counted>> replaced;
    for (qsizetype at = 0; at < expected.size(); ++at) {
      if ((at + step) % 50 == 0) continue;
      const QByteArray label = QByteArray::number(step) + '.' + QByteArray::number(at);
      replaced.emplace_back(at, Counted(label.constData()));
      expected[at] = replaced.back().second;
    }
    Counted::copies = 0;
    list.patch({removed}, {}, std::move(replaced));
    ASSERT_LE(Counted::copies, 7) << "step " << step;
    ASSERT_EQ(list.list(), expected) << "step " << step;
  }
}

// Folds back and forth write the same entries each time: the spare is not brought up to date
// with entries the patch replaces anyway, while the others the last patch wrote still are.
TEST(RecycledList, ReplacingTheEntriesTheLastPatchWroteCopiesNone) {
  QList<Counted> expected = countedEntries(100);
  RecycledList<Counted> list(countedEntries(100));
  const std::vector<qsizetype> places{3, 10, 11, 50, 99};
  for (int step = 0; step < 6; ++step) {
    std::vector<std::pair<qsizetype, Counted>> entries;
    // Every step but the last writes the same places; the last leaves two of them out, which
    // must be caught up from the step before.
    for (size_t k = 0; k < places.size(); ++k) {
      if (step == 5 && k % 2 == 1) continue;
      const QByteArray label = "step " + QByteArray::number(step) + " at " + QByteArray::number(places[k]);
      entries.emplace_back(places[k], Counted(label.constData()));
      expected[places[k]] = entries.back().second;
    }
    Counted::copies = 0;
    list.replace(std::move(entries));
    ASSERT_EQ(list.list(), expected) << "step " << step;
    if (step > 0 && step < 5) EXPECT_EQ(Counted::copies, 0) << "step " << step;
    if (step == 5) EXPECT_EQ(Counted::copies, 2) << "the places left out are caught up";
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
