#pragma once

#include "sharing/share_container.h"

#include <QByteArray>

namespace corvane {

// gzip (level 6, 15-bit window, memory level 8, default strategy) of a manifest's bytes.
QByteArray deflateSharePayload(const QByteArray& plain);

// Decompresses one gzip stream, counting the bytes as each chunk arrives: past `cap` it stops
// with ShareTooLarge "payload inflates past 64 MB" without holding more than one byte over the
// cap. A cut stream, bytes after its end and any other damage give ShareMalformedFile
// "payload could not be decompressed: " and the reason.
QByteArray inflateSharePayload(const QByteArray& gzip, qsizetype cap = kShareMaxPayloadBytes);

} // namespace corvane
