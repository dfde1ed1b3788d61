#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace corvane {

// The byte layout of a share file: magic, container version, big-endian header length, the JSON
// header, then the AES-GCM nonce, cipher text and tag. Everything before the nonce is the seal's
// associated data, so a header changed after sealing fails like a wrong password.
inline constexpr char kShareMagic[8] = {'C', 'V', 'S', 'H', 'A', 'R', 'E', '\0'};
inline constexpr quint8 kShareContainerVersion = 1;
inline constexpr qsizetype kSharePrefixBytes = 13;  // magic, version byte, header length
inline constexpr qsizetype kShareMaxHeaderBytes = 4096;
inline constexpr qsizetype kShareMaxFileBytes = 33'554'432;
inline constexpr qsizetype kShareMaxPayloadBytes = 67'108'864;
// Header and payload are machine-written and shallow; anything deeper is refused before parsing.
inline constexpr int kShareMaxJsonDepth = 64;

struct ShareContainer {
  QByteArray sealed;          // nonce, cipher text and tag
  nlohmann::json header;      // always an object
  QByteArray associatedData;  // magic, version, length and header bytes
};

// Checks the layout in a fixed order (size, magic, version, header length, cut, header JSON) and
// throws the first share error that applies.
ShareContainer readShareContainer(const QByteArray& bytes);

// The bytes of a share file at `path`, refusing a file over 32 MiB before reading any of it
// (ShareTooLarge). Read failures throw the file system's errors. Blocks: call it on a worker.
QByteArray readShareFile(const QString& path);

// Parses share JSON (a header) after checking its depth. Throws ShareMalformedFile with
// `prefix` followed by the parser's or the depth check's text.
nlohmann::json parseShareJson(const QByteArray& text, const QString& prefix);
// The same for a manifest, its keys kept in their written order.
nlohmann::ordered_json parseShareManifest(const QByteArray& text, const QString& prefix);

} // namespace corvane
