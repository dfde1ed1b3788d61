#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace corvane {

// Whether a file name (not a path) names credentials or keys; decided from the name alone so a
// secret is never opened to find out.
bool isSecretFileName(const QString& name);
// The file name of the path, or a ".docker/config.json" at its end. An empty path is no secret.
bool isSecretPath(const QString& path);
// "secret", else "binary" for a binary extension of the last segment, else nothing.
std::optional<QString> secretOrBinaryReason(const QString& path);
// The same for an entry `name` of a folder whose own name is `parent`.
std::optional<QString> secretOrBinaryReason(QStringView parent, const QString& name);
// A zero byte among the first 8,192 bytes.
bool looksBinary(const QByteArray& bytes);

} // namespace corvane
