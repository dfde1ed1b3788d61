#pragma once

#include "articles/store/corpus_exception.h"

#include <QString>

#include <optional>

namespace corvane {

// Every failure of the article data leaves through here, so each one is logged once, with where
// it happened, its kind and its status.
[[noreturn]] void raiseCorpusFailure(CorpusFailure failure, const QString& at, std::optional<int> status = std::nullopt);

} // namespace corvane
