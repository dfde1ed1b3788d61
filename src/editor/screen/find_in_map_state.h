#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace corvane {

// A change of a field that may hold none: left out it keeps the field, `std::nullopt` sets it to
// none, a value sets it to that value.
template <typename T>
class NullableChange {
 public:
  NullableChange() = default;
  NullableChange(std::nullopt_t) : given_(true) {}
  NullableChange(T value) : given_(true), value_(std::move(value)) {}
  NullableChange(std::optional<T> value) : given_(true), value_(std::move(value)) {}

  std::optional<T> appliedTo(const std::optional<T>& current) const { return given_ ? value_ : current; }

 private:
  bool given_ = false;
  std::optional<T> value_;
};

struct FindInMapStateChanges;

// The search of one (map, sheet) pair as the find bar and the canvas show it. A value: every change
// makes a new one with copyWith.
struct FindInMapState {
  QString query;       // as typed, untrimmed
  QStringList results; // node ids, best first
  std::optional<int> selectedIndex;
  bool searching = false;
  bool indexing = false;
  double progress = 0.0; // share of the nodes indexed so far
  int done = 0;
  int total = 0;
  std::optional<QString> message;
  std::optional<QString> error;

  // The node id at the selected index, none without a selection or when it lies outside the
  // results.
  std::optional<QString> selectedResult() const;
  bool hasResults() const { return !results.isEmpty(); }
  bool busy() const { return searching || indexing; }

  FindInMapState copyWith(const FindInMapStateChanges& changes) const;

  bool operator==(const FindInMapState&) const = default;
};

struct FindInMapStateChanges {
  std::optional<QString> query;
  std::optional<QStringList> results;
  NullableChange<int> selectedIndex;
  std::optional<bool> searching;
  std::optional<bool> indexing;
  std::optional<double> progress;
  std::optional<int> done;
  std::optional<int> total;
  NullableChange<QString> message;
  NullableChange<QString> error;
};

} // namespace corvane
