#pragma once

#include <QStringView>

namespace corvane {

// While markdown streams in, the end of its blocks that later text can no longer change: the
// start of the line after the last blank line that stands outside a code fence and outside display
// math, when the line after it opens neither a list item nor an indented continuation (which
// could still join the block above). `from` is an end this gave earlier for a shorter text, where
// the scan starts, so a text read piece by piece is scanned about once.
qsizetype closedMarkdownEnd(QStringView text, qsizetype from = 0);

} // namespace corvane
