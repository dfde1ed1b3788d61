#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <vector>

namespace corvane {

// Each node id's place in a cached node list that edits reshape. A removal or insertion shifts
// every place after it, and renumbering the table's entries each time cost a pass over every id
// of the map per edit; instead a reshape is noted, and a place filed before it is shifted by it
// when read. After `kMaxNoted` reshapes the entries are renumbered once and the notes dropped.
class NodePlaceTable {
 public:
  static constexpr size_t kMaxNoted = 32;

  bool isEmpty() const { return filed_.isEmpty(); }
  void reserve(qsizetype size) { filed_.reserve(size); }

  std::optional<qsizetype> place(const QString& id) const;
  bool contains(const QString& id) const { return filed_.contains(id); }
  // `place` is where the node stands in the list as it is now.
  void insert(const QString& id, qsizetype place) { filed_.insert(id, {place, noted_.size()}); }
  void remove(const QString& id) { filed_.remove(id); }

  // The list lost the entries at `removed` (ascending places as they stood), then took new ones
  // at the places after which `keptBefore[k]` of the remaining entries stand (ascending; each
  // inserted entry is filed on its own): where an entry left in place at `at` goes.
  struct Reshape {
    std::vector<qsizetype> removed;
    std::vector<qsizetype> keptBefore;
    qsizetype placeAfter(qsizetype at) const;
  };
  // Every entry still filed is one that stays; those removed are to be taken out first.
  void reshape(Reshape change);

 private:
  struct Filed {
    qsizetype place = 0;
    size_t noted = 0; // how many of `noted_` had been made when it was filed
  };
  QHash<QString, Filed> filed_;
  std::vector<Reshape> noted_;
};

} // namespace corvane
