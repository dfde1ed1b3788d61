/*
 * Feeds damaged share files to the opening and validating code and accepts two outcomes: a valid
 * transfer or a share error. One test damages the sealed container from outside, by flipped bits,
 * cuts and edited headers. The other changes the manifest or its compressed form first and seals
 * it afterwards, so that the damage lies behind an intact seal. Both go through
 * expectShareErrorOrValidTransfer, which counts the outcomes and checks the key derivation costs
 * that were asked for. The random choices come from fixed seeds, so a failure can be repeated.
 */
#include "share_test_support.h"

#include "support/await_task.h"

#include "sharing/share_container.h"
#include "sharing/share_errors.h"
#include "sharing/share_payload.h"
#include "sharing/transfer_validation.h"
#include "storage/store/crypto/sealed_blob.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::awaitTask;

// Sealing and opening share these, so a refusal comes from the damage and not from a wrong
// password.
const ShareCredentials kCredentials{QStringLiteral("fixture password"), std::nullopt};

// A fixture transfer with a little of everything validation looks at.
ShareTransfer fixtureTransfer() {
  ShareTransfer transfer = test::minimalTransfer();
  // This reference points into transfer.tables, and adding a table may move its elements. The node
  // rows therefore go in before the edges and boundaries tables are appended, and the reference is
  // not used after that.
  auto& nodes = transfer.tables[2].rows;
  nodes.push_back({{"origin_id", "n-1"}, {"sheet_id", "sheet-1"}, {"parent_id", "root-1"}, {"style_json", "{}"},
                   {"tags_json", "[\"t\"]"}, {"x", 1.5}});
  nodes.push_back({{"origin_id", "n-2"}, {"sheet_id", "sheet-1"}, {"parent_id", "n-1"}, {"node_text", "Zwölf"}});
  transfer.tables.push_back({"edges", {{{"origin_id", "e"}, {"source_id", "n-1"}, {"target_id", "n-2"}}}});
  transfer.tables.push_back({"boundaries", {{{"origin_id", "b"}, {"node_ids_json", "[\"n-1\",\"n-2\"]"}}}});
  transfer.tombstones.push_back({"nodes", "gone", {"peer", 4}, QDateTime::fromMSecsSinceEpoch(5, QTimeZone::utc())});
  // The context covers the stamp of the tombstone above, peer at 4.
  transfer.context = VersionVector::fromCounts({{"peer", 4}});
  return transfer;
}

// The two tallies start at zero for each test, since the framework makes a new fixture object for
// each one. A call to the check raises exactly one of them.
class HostileShareFiles : public ::testing::Test {
 protected:
  // Opens and validates; fails the test on any exception that is not a share error and on any
  // key derivation asked to pay a cost outside the accepted range.
  void expectShareErrorOrValidTransfer(const QByteArray& bytes, const std::string& what) {
    test::RecordingDerivation derive;
    try {
      const ShareTransfer opened = awaitTask(openShareFile(bytes, kCredentials, derive.derivation()));
      awaitTask(checkReceivedTransfer(opened));
      ++valid_;
    } catch (...) {
      const std::exception_ptr failure = std::current_exception();
      EXPECT_TRUE(isShareError(failure)) << what << ": " << errorText(failure).toStdString();
      ++refused_;
    }
    // Checked after either outcome, because a file that ends up refused may already have caused a
    // derivation at a cost read from its header.
    for (const KdfCost& cost : *derive.costs) {
      EXPECT_TRUE(cost.memoryKiB >= kShareMinMemoryKiB && cost.memoryKiB <= kShareMaxMemoryKiB) << what;
      EXPECT_TRUE(cost.iterations >= 1 && cost.iterations <= kShareMaxIterations) << what;
      EXPECT_TRUE(cost.parallelism >= 1 && cost.parallelism <= kShareMaxParallelism) << what;
    }
  }

  int valid_ = 0;
  int refused_ = 0;
};

// Swaps the header and keeps the rest of the file. The big-endian length sits at bytes 9 to 12 and
// the header starts at 13. With an old header of 100 bytes and a new one of 60, the tail is taken
// from byte 113 and the length becomes 60. Without the new length the reader would split the file
// at the wrong place.
QByteArray withHeader(const QByteArray& file, const QByteArray& header) {
  const quint32 oldLength = qFromBigEndian<quint32>(file.constData() + 9);
  QByteArray bytes = file.first(13) + header + file.sliced(13 + oldLength);
  qToBigEndian(quint32(header.size()), bytes.data() + 9);
  return bytes;
}

TEST_F(HostileShareFiles, DamagedContainersEndInAShareErrorOrAValidTransfer) {
  const QByteArray file = test::sealManifestBytes(QByteArray::fromStdString(fixtureTransfer().toJson().dump()), kCredentials);
  const qsizetype headerLength = qFromBigEndian<quint32>(file.constData() + 9);
  const qsizetype nonceAt = 13 + headerLength;
  expectShareErrorOrValidTransfer(file, "the fixture");
  // The undamaged file has to open first; otherwise the refusals below would say nothing about the
  // damage.
  ASSERT_EQ(valid_, 1);

  QRandomGenerator random(27);
  for (int i = 0; i < 200; ++i) {
    QByteArray bytes = file;
    // Half the flips land in the prefix and header, where the checks are.
    const qsizetype at = i % 2 ? random.bounded(int(nonceAt)) : random.bounded(int(file.size()));
    // Flipping one bit by exclusive or changes the byte for certain, whereas a random new byte
    // could equal the old one.
    bytes[at] = char(bytes[at] ^ (1 << random.bounded(8)));
    expectShareErrorOrValidTransfer(bytes, "bit flip at " + std::to_string(at));
  }
  // Each boundary is tried one byte short, exact and one byte over. The condition drops a cut of
  // -1 and cuts that would not shorten the file, so 21 of the 24 remain.
  for (const qsizetype boundary : {qsizetype(0), qsizetype(8), qsizetype(9), qsizetype(13), nonceAt, nonceAt + 12,
                                   file.size() - 16, file.size()})
    for (const qsizetype cut : {boundary - 1, boundary, boundary + 1})
      if (cut >= 0 && cut < file.size()) expectShareErrorOrValidTransfer(file.first(cut), "cut at " + std::to_string(cut));
  // Only the length field changes here. One less or one more than the true length moves the split
  // between the header and what follows by a byte.
  for (const quint32 length : {0u, 1u, quint32(headerLength - 1), quint32(headerLength + 1), 4096u, 4097u, 0xffffffffu,
                               random.generate()}) {
    QByteArray bytes = file;
    qToBigEndian(length, bytes.data() + 9);
    expectShareErrorOrValidTransfer(bytes, "header length " + std::to_string(length));
  }
  for (const int version : {0, 2, 127, 255}) {
    QByteArray bytes = file;
    bytes[8] = char(version);
    expectShareErrorOrValidTransfer(bytes, "container version " + std::to_string(version));
  }
  // The header is readable JSON in the file, so it can be edited without the password.
  const nlohmann::json header = nlohmann::json::parse(file.sliced(13, headerLength).toStdString());
  // The values mix numbers around several limits with the greatest unsigned 64-bit number, a
  // fraction, a text and null.
  for (const char* key : {"memoryKiB", "iterations", "parallelism"})
    for (const nlohmann::json& value : {nlohmann::json(0), nlohmann::json(-1), nlohmann::json(1), nlohmann::json(8191),
                                        nlohmann::json(8192), nlohmann::json(16), nlohmann::json(17),
                                        nlohmann::json(1048577), nlohmann::json(18446744073709551615ull),
                                        nlohmann::json(2.5), nlohmann::json("4"), nlohmann::json()}) {
      nlohmann::json changed = header;
      changed[key] = value;
      expectShareErrorOrValidTransfer(withHeader(file, QByteArray::fromStdString(changed.dump())),
                                      std::string(key) + " " + value.dump());
    }
  // Each key is first left out, then given five other values. "AAAA" is a text, so where a text is
  // expected it gets past a check of the type alone.
  for (const char* key : {"kdf", "salt", "cipher", "compression", "usesKeyFile", "scopeKind", "createdAt", "version"}) {
    nlohmann::json removed = header;
    removed.erase(key);
    expectShareErrorOrValidTransfer(withHeader(file, QByteArray::fromStdString(removed.dump())), std::string("no ") + key);
    for (const nlohmann::json& value : {nlohmann::json(5), nlohmann::json::array(), nlohmann::json::object(),
                                        nlohmann::json(true), nlohmann::json("AAAA")}) {
      nlohmann::json changed = header;
      changed[key] = value;
      expectShareErrorOrValidTransfer(withHeader(file, QByteArray::fromStdString(changed.dump())),
                                      std::string(key) + " " + value.dump());
    }
  }
  for (const QByteArray& text : {QByteArray("[]"), QByteArray("null"), QByteArray("{"), QByteArray("\xff\xfe"),
                                 QByteArray(70, '[') + QByteArray(70, ']'), QByteArray(4096, '{'), QByteArray()})
    expectShareErrorOrValidTransfer(withHeader(file, text), "header " + text.left(16).toStdString());
  // The loops above make 325 calls: 1 fixture, 200 flips, 21 cuts, 8 lengths, 4 versions, 36 cost
  // values, 48 other header changes and 7 header texts. The bound shows that they really ran.
  EXPECT_GT(valid_ + refused_, 300);
}

// A manifest text sealed as a sender would, under the fixture's credentials.
QByteArray sealedText(const std::string& manifest) {
  return test::sealManifestBytes(QByteArray::fromStdString(manifest), kCredentials);
}

// Replaces one value somewhere in `json`, chosen by `random`, with `value`.
void replaceSomewhere(nlohmann::json& json, QRandomGenerator& random, const nlohmann::json& value) {
  nlohmann::json* at = &json;
  while ((at->is_object() || at->is_array()) && !at->empty() && random.bounded(4) != 0) {
    const int index = random.bounded(int(at->size()));
    auto it = at->begin();
    std::advance(it, index);
    at = &*it;
  }
  *at = value;
}

TEST_F(HostileShareFiles, MutatedManifestsSealedProperlyEndInAShareErrorOrAValidTransfer) {
  const nlohmann::json manifest = nlohmann::json::parse(fixtureTransfer().toJson().dump());
  const std::string text = manifest.dump();

  // Cut after compression but before sealing, so the seal holds and the damage shows only when the
  // payload is unpacked.
  const QByteArray gzip = deflateSharePayload(QByteArray::fromStdString(text));
  const ShareHeader header = test::sealedHeader();
  for (const qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(10), gzip.size() / 2, gzip.size() - 8, gzip.size() - 1})
    expectShareErrorOrValidTransfer(
        sealSharePayload(header, gzip.first(cut), test::cheapKey(kCredentials, header.salt)), "gzip cut at " + std::to_string(cut));
  expectShareErrorOrValidTransfer(sealSharePayload(header, gzip + gzip, test::cheapKey(kCredentials, header.salt)),
                                  "two gzip streams");

  const std::vector<nlohmann::json> values{nlohmann::json(),
                                           nlohmann::json(5),
                                           nlohmann::json(-5),
                                           nlohmann::json(1.5),
                                           nlohmann::json("x"),
                                           nlohmann::json(true),
                                           nlohmann::json::array(),
                                           nlohmann::json::object(),
                                           nlohmann::json(18446744073709551615ull),
                                           nlohmann::json(std::numeric_limits<std::int64_t>::min()),
                                           nlohmann::json::parse("[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]"),
                                           nlohmann::json(std::string(1'048'577, 'x'))};
  for (const auto& [key, member] : manifest.items()) {
    nlohmann::json removed = manifest;
    removed.erase(key);
    expectShareErrorOrValidTransfer(sealedText(removed.dump()), "no " + key);
    for (const nlohmann::json& value : values) {
      nlohmann::json changed = manifest;
      changed[key] = value;
      // One of the values is a text of over a million characters, so the message keeps just the
      // first 40.
      expectShareErrorOrValidTransfer(sealedText(changed.dump()), key + " = " + value.dump().substr(0, 40));
    }
  }
  QRandomGenerator random(2027);
  for (int i = 0; i < 200; ++i) {
    // Starting from the intact manifest again gives each round a single change.
    nlohmann::json changed = manifest;
    replaceSomewhere(changed, random, values[size_t(random.bounded(int(values.size())))]);
    expectShareErrorOrValidTransfer(sealedText(changed.dump()), "random change " + std::to_string(i));
  }

  // Changes the tables and drops "counts", so that no counts taken from the old tables stand
  // beside the new ones.
  const auto withTables = [&](const std::function<void(nlohmann::json&)>& change) {
    nlohmann::json changed = manifest;
    change(changed["tables"]);
    changed.erase("counts");
    return sealedText(changed.dump());
  };
  expectShareErrorOrValidTransfer(withTables([](nlohmann::json& t) { t["sqlite_master"] = {{{"sql", "x"}}}; }), "unknown table");
  // Row 1 is n-1, and n-2 already hangs under it, so the two become each other's parent.
  expectShareErrorOrValidTransfer(withTables([](nlohmann::json& t) { t["nodes"][1]["parent_id"] = "n-2"; }), "a loop");
  expectShareErrorOrValidTransfer(withTables([](nlohmann::json& t) { t["edges"][0]["target_id"] = "away"; }), "dangling edge");
  expectShareErrorOrValidTransfer(withTables([](nlohmann::json& t) {
                                    t["nodes"] = nlohmann::json::array();
                                    for (int i = 0; i < 50'001; ++i) t["nodes"].push_back({{"origin_id", std::to_string(i)}});
                                  }),
                                  "too many nodes");
  std::string deep = text;
  // Inserted just before the closing brace. 63 lists inside the manifest object make 64 levels,
  // and the 64 lists added next make 65.
  deep.insert(deep.size() - 1, ",\"deep\":" + std::string(63, '[') + std::string(63, ']'));
  expectShareErrorOrValidTransfer(sealedText(deep), "63 more levels");
  deep.insert(deep.size() - 1, ",\"deeper\":" + std::string(64, '[') + std::string(64, ']'));
  expectShareErrorOrValidTransfer(sealedText(deep), "64 more levels");
  expectShareErrorOrValidTransfer(sealedText("\"just text\""), "a text payload");
  expectShareErrorOrValidTransfer(sealedText(text.substr(0, text.size() / 2)), "half a manifest");
  // Both outcomes must occur in number; a reader that refused everything, or took everything,
  // would fail here.
  EXPECT_GT(valid_, 10);
  EXPECT_GT(refused_, 100);
}

} // namespace
} // namespace corvane
