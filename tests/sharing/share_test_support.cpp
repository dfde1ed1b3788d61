/*
 * Makes share files and transfers that are quick to seal and the same on every run. The recording
 * derivation and cheapKey both hash at kFloorCost, so equal credentials and salt give equal keys
 * whichever of the two a test goes through.
 */
#include "share_test_support.h"

#include "sharing/share_payload.h"
#include "storage/store/crypto/passphrase_key.h"

namespace corvane::test {

namespace {

constexpr KdfCost kFloorCost{8, 1, 1};

// The parameters are taken by value because the coroutine frame then owns them; references could
// dangle if the task outlived its caller's arguments.
QCoro::Task<QByteArray> cheapDerivation(std::shared_ptr<QList<KdfCost>> costs, QString password,
                                        std::optional<QByteArray> keyFile, QByteArray salt, KdfCost cost) {
  // The requested cost is only noted down; the hash below ignores it.
  costs->append(cost);
  co_return derivePassphraseKeyNow(password, keyFile, salt, kFloorCost);
}

} // namespace

ShareKeyDerivation RecordingDerivation::derivation() const {
  // Copies the shared pointer, so the callable may outlive this struct and still append to the
  // same list.
  return [costs = costs](QString password, std::optional<QByteArray> keyFile, QByteArray salt, KdfCost cost) {
    return cheapDerivation(costs, std::move(password), std::move(keyFile), std::move(salt), cost);
  };
}

QByteArray cheapKey(const ShareCredentials& credentials, const QByteArray& salt) {
  return derivePassphraseKeyNow(credentials.password, credentials.keyFile, salt, kFloorCost);
}

ShareHeader sealedHeader() {
  ShareHeader header;
  header.salt = QByteArray(16, '\x5a');
  // Names the real seal cost although cheapKey hashes at the floor cost, so a derivation that
  // honours this field would get another key.
  header.kdfParams = kShareSealCost;
  header.createdAt = QDateTime::fromMSecsSinceEpoch(1'767'225'600'123, QTimeZone::utc());
  return header;
}

QByteArray sealManifestBytes(const QByteArray& manifest, const ShareCredentials& credentials) {
  const ShareHeader header = sealedHeader();
  return sealSharePayload(header, deflateSharePayload(manifest), cheapKey(credentials, header.salt));
}

ShareTransfer minimalTransfer() {
  ShareTransfer transfer;
  transfer.exportedAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, QTimeZone::utc());
  transfer.scope.mapOriginId = QStringLiteral("map-1");
  transfer.scope.whole = true;
  ShareRow map = {{"origin_id", "map-1"}, {"title", "Plans"}};
  ShareRow sheet = {{"origin_id", "sheet-1"}, {"map_id", "map-1"}, {"root_node_id", "root-1"}};
  // The sheet's root_node_id and this row's origin_id must agree, and the null parent marks the
  // top of the tree.
  ShareRow root = {{"origin_id", "root-1"}, {"map_id", "map-1"}, {"sheet_id", "sheet-1"}, {"parent_id", nullptr}};
  transfer.tables = {{"maps", {map}}, {"sheets", {sheet}}, {"nodes", {root}}};
  return transfer;
}

} // namespace corvane::test
