#pragma once

#include "sharing/share_file.h"
#include "sharing/share_header.h"
#include "sharing/share_transfer.h"

#include "app/log/app_error.h"

#include <QByteArray>
#include <QTimeZone>
#include <QList>
#include <QString>

#include <memory>

namespace corvane::test {

// A derivation that costs almost nothing: it keys on the password, key file and salt like the
// real one but always hashes at the floor cost, and records every cost it is asked for.
struct RecordingDerivation {
  std::shared_ptr<QList<KdfCost>> costs = std::make_shared<QList<KdfCost>>();
  ShareKeyDerivation derivation() const;
};

// The key the recording derivation gives for these credentials and salt.
QByteArray cheapKey(const ShareCredentials& credentials, const QByteArray& salt);

// A header as a seal writes it, with a fixed salt.
ShareHeader sealedHeader();

// A sealed file around `manifest` (any bytes), gzip-compressed and sealed under the cheap key.
QByteArray sealManifestBytes(const QByteArray& manifest, const ShareCredentials& credentials);

// The smallest transfer that passes validation: one map, one sheet, its root node.
ShareTransfer minimalTransfer();

// The text form of what `work` throws, or "ok" when it returns.
template <typename Work>
QString failureOf(Work&& work) {
  try {
    work();
    return QStringLiteral("ok");
  } catch (...) {
    return errorText(std::current_exception());
  }
}

} // namespace corvane::test
