#pragma once

#include <tuple>
#include <utility>

namespace corvane::test {

// The record a write of `companion` over `base` stores: every present field replaces the base's.
template <typename Record, typename Companion>
Record written(Record base, const Companion& companion) {
  constexpr auto recordFields = Record::members();
  constexpr auto companionFields = Companion::members();
  [&]<size_t... I>(std::index_sequence<I...>) {
    ((void)[&] {
       const auto& field = companion.*std::get<I>(companionFields);
       if (field.present()) base.*std::get<I>(recordFields) = field.value();
     }(), ...);
  }(std::make_index_sequence<std::tuple_size_v<decltype(recordFields)>>{});
  return base;
}

} // namespace corvane::test
