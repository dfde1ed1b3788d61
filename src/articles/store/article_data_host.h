#pragma once

namespace corvane {

// The HTTPS host the article data is downloaded from, and the only host the article tools may
// reach.
inline constexpr char kArticleDataHost[] = "paperwick.corvane.app";

} // namespace corvane
