#pragma once

#include "runtimes/local_runtime_driver.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

namespace corvane::runtimes {

// One entry of Ollama's "/api/tags" or "/api/ps" list. Numbers are truncated to integers; one
// that is no number, or lies beyond 64 bits, is absent.
struct OllamaModelEntry {
  std::optional<QString> name;  // "name", or "model" when there is no "name"
  std::optional<qint64> size;
  std::optional<qint64> contextLength;
  std::optional<qint64> sizeVram;
};

// The entries of a model list, objects only, in reply order; none without a "models" list.
// Throws FormatException for a body that is no JSON (or nests too deep).
std::optional<QList<OllamaModelEntry>> readOllamaModelList(QByteArrayView body);

// A line of a pull that is no JSON object, and why.
struct UnreadablePullLine {
  QString why;
};
// One line of a pull's reply: the event it gives, or why it is skipped.
// White space around the line is ignored.
std::variant<DownloadProgress, UnreadablePullLine> readPullLine(QByteArrayView line);

// Whether an unload reply reports done: a JSON object, or a JSON text holding one, whose "done"
// is true.
bool readUnloadAcknowledged(QByteArrayView body);

// Bytes of key and value cache one token of context costs, from a "/api/show" reply: none when
// a figure is missing, the head count is 0, or the product overflows. Throws FormatException for
// a body that is no JSON.
std::optional<qint64> readKvBytesPerToken(QByteArrayView body);

// Ollama lists a model pulled without a tag under its ":latest" form: "mistral" is
// "mistral:latest", never "mistral:7b". A tag is a ":" after the last "/".
bool ollamaNamesMatch(const QString& listed, const QString& model);

} // namespace corvane::runtimes
