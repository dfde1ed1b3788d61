#include "analysis/engine/folder/secret_rules.h"

#include "analysis/engine/folder/sandbox_limits.h"

#include <QSet>

namespace corvane {
namespace {

const QSet<QString> kSecretNames{
    ".npmrc", ".yarnrc", ".yarnrc.yml", ".pypirc", ".netrc", "_netrc", ".git-credentials", ".pgpass", ".my.cnf",
    ".htpasswd", "htpasswd", ".s3cfg", ".boto", ".vault-token", ".dockercfg", ".dockerconfigjson", "kubeconfig",
    ".terraformrc", "terraform.rc", "application_default_credentials.json", "local.settings.json",
    "sftp-config.json", ".ftpconfig", ".remote-sync.json", "wp-config.php", "key.properties", "keystore.properties"};

// Names that mark a file as a harmless template of a secret.
const QSet<QString> kExampleWords{"example", "sample", "template", "dist"};

const QSet<QString> kSecretFirstParts{"secret", "secrets", "credential", "credentials"};

const QSet<QString> kConfigExtensions{"json", "yaml", "yml", "toml", "xml", "ini", "cfg", "conf", "config",
                                      "properties", "env", "txt", "plist", "csv"};

const QSet<QString> kSecretExtensions{"pem", "key", "p8", "p12", "pkcs12", "pfx", "jks", "jceks", "bks",
                                      "keystore", "ppk", "gpg", "pgp", "asc", "keychain", "keychain-db", "kdbx",
                                      "kdb", "ovpn", "tfvars", "tfstate", "kubeconfig"};

bool endsWithExampleSuffix(const QString& name) {
  for (const QString& word : kExampleWords)
    if (name.endsWith(u'.' + word)) return true;
  return false;
}

// The name patterns below are spelled out by hand: they run several times for every file a
// survey meets, and a regular expression each would cost more than the rest of the checks.

// "^\.env(rc)?([._-].*)?$"
bool isEnvFileName(const QString& name) {
  if (!name.startsWith(u".env")) return false;
  qsizetype rest = 4;
  if (name.mid(4, 2) == u"rc") rest = 6;
  return rest == name.size() || QStringView(u"._-").contains(name[rest]);
}

// "^(id_(rsa|dsa|ecdsa|ed25519)|ssh_host_.*_key)"
bool isKeyFileName(const QString& name) {
  for (const char16_t* prefix : {u"id_rsa", u"id_dsa", u"id_ecdsa", u"id_ed25519"})
    if (name.startsWith(QStringView(prefix))) return true;
  return name.startsWith(u"ssh_host_") && name.indexOf(u"_key", 9) >= 0;
}

// "^\.[a-z]+_history$"
bool isHistoryFileName(const QString& name) {
  static const QString suffix = QStringLiteral("_history");
  if (!name.startsWith(u'.') || !name.endsWith(suffix) || name.size() < suffix.size() + 2) return false;
  const QStringView middle = QStringView(name).mid(1, name.size() - 1 - suffix.size());
  return std::all_of(middle.begin(), middle.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// "^(client_secrets?|service[-_]?account).*\.json$"
bool isCloudCredentialName(const QString& name) {
  if (!name.endsWith(u".json")) return false;
  for (const char16_t* prefix : {u"client_secret", u"serviceaccount", u"service-account", u"service_account"})
    if (name.startsWith(QStringView(prefix))) return true;
  return false;
}

} // namespace

bool isSecretFileName(const QString& fileName) {
  const QString name = fileName.toLower();
  const QStringList parts = name.split(u'.');
  if (kSecretNames.contains(name)) return true;
  if (isEnvFileName(name) && !endsWithExampleSuffix(name)) return true;
  if (parts.size() >= 2 && parts.last() == u"env" && !kExampleWords.contains(parts.first())) return true;
  if (isKeyFileName(name) && !name.endsWith(u".pub")) return true;
  if (isHistoryFileName(name)) return true;
  if ((name.contains(u".tfstate.") || name.contains(u".tfvars.")) && !kExampleWords.contains(parts.last())) return true;
  if (isCloudCredentialName(name)) return true;
  if (kSecretFirstParts.contains(parts.first())) {
    // "secrets.md" is prose about secrets; a config-like or bare "secrets" file holds them. A
    // name that is not config-like still meets the key-extension rule below ("secret.pem").
    const bool configLike = parts.size() == 1 || kConfigExtensions.contains(parts.last());
    const bool example = std::any_of(parts.begin(), parts.end(), [](const QString& p) { return kExampleWords.contains(p); });
    if (configLike && !example) return true;
  }
  return kSecretExtensions.contains(fileExtension(name));
}

namespace {

// The last segment of a path and the one before it, empty ones skipped and "\\" read as "/":
// found from the end, since the rules below look at nothing else and a survey asks for every file.
struct PathTail {
  QStringView name;
  QStringView parent;
};

PathTail pathTail(QStringView path) {
  PathTail tail;
  QStringView* next[] = {&tail.name, &tail.parent};
  int found = 0;
  qsizetype end = path.size();
  while (found < 2 && end > 0) {
    qsizetype start = end;
    while (start > 0 && path[start - 1] != u'/' && path[start - 1] != u'\\') --start;
    if (start < end) *next[found++] = path.sliced(start, end - start);
    end = start - 1;
  }
  return tail;
}

} // namespace

bool isSecretPath(const QString& path) {
  const PathTail tail = pathTail(path);
  if (tail.name.isEmpty()) return false;
  if (isSecretFileName(tail.name.toString())) return true;
  return tail.name.compare(u"config.json", Qt::CaseInsensitive) == 0 && tail.parent.compare(u".docker", Qt::CaseInsensitive) == 0;
}

std::optional<QString> secretOrBinaryReason(const QString& path) {
  if (isSecretPath(path)) return QStringLiteral("secret");
  const QStringView name = pathTail(path).name;
  if (!name.isEmpty() && hasBinaryExtension(name.toString())) return QStringLiteral("binary");
  return std::nullopt;
}

bool looksBinary(const QByteArray& bytes) {
  return bytes.left(8'192).contains('\0');
}

} // namespace corvane
