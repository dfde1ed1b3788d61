#include "analysis/engine/folder/secret_rules.h"

#include "analysis/engine/folder/sandbox_limits.h"

#include <QSet>
#include <QStringTokenizer>

#include <algorithm>
#include <initializer_list>

namespace corvane {
namespace {

const QSet<QString> kSecretNames{
    ".npmrc", ".yarnrc", ".yarnrc.yml", ".pypirc", ".netrc", "_netrc", ".git-credentials", ".pgpass", ".my.cnf",
    ".htpasswd", "htpasswd", ".s3cfg", ".boto", ".vault-token", ".dockercfg", ".dockerconfigjson", "kubeconfig",
    ".terraformrc", "terraform.rc", "application_default_credentials.json", "local.settings.json",
    "sftp-config.json", ".ftpconfig", ".remote-sync.json", "wp-config.php", "key.properties", "keystore.properties"};

// The word lists below are looked up with views into one lower-cased name: a set of strings would
// cost an allocation for every part of every name a listing or survey meets.
using Words = std::initializer_list<QStringView>;

bool isOneOf(QStringView word, Words words) { return std::find(words.begin(), words.end(), word) != words.end(); }

// Names that mark a file as a harmless template of a secret.
constexpr Words kExampleWords{u"example", u"sample", u"template", u"dist"};

constexpr Words kSecretFirstParts{u"secret", u"secrets", u"credential", u"credentials"};

constexpr Words kConfigExtensions{u"json", u"yaml", u"yml", u"toml", u"xml", u"ini", u"cfg", u"conf", u"config",
                                  u"properties", u"env", u"txt", u"plist", u"csv"};

constexpr Words kSecretExtensions{u"pem", u"key", u"p8", u"p12", u"pkcs12", u"pfx", u"jks", u"jceks", u"bks",
                                  u"keystore", u"ppk", u"gpg", u"pgp", u"asc", u"keychain", u"keychain-db", u"kdbx",
                                  u"kdb", u"ovpn", u"tfvars", u"tfstate", u"kubeconfig"};

// The parts of a name between its dots.
struct NameParts {
  QStringView first;
  QStringView last;
  qsizetype count = 1;
  qsizetype lastDot = -1;
};

NameParts namePartsOf(QStringView name) {
  NameParts parts;
  const qsizetype firstDot = name.indexOf(u'.');
  parts.lastDot = name.lastIndexOf(u'.');
  parts.first = firstDot < 0 ? name : name.first(firstDot);
  parts.last = parts.lastDot < 0 ? name : name.sliced(parts.lastDot + 1);
  parts.count = name.count(u'.') + 1;
  return parts;
}

bool anyPartIsExample(QStringView name) {
  for (const QStringView part : QStringTokenizer(name, u'.'))
    if (isOneOf(part, kExampleWords)) return true;
  return false;
}

bool endsWithExampleSuffix(const NameParts& parts) { return parts.count >= 2 && isOneOf(parts.last, kExampleWords); }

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
  // Already lower-case, as most names are, it is shared rather than copied.
  const QString name = fileName.toLower();
  const NameParts parts = namePartsOf(name);
  if (kSecretNames.contains(name)) return true;
  if (isEnvFileName(name) && !endsWithExampleSuffix(parts)) return true;
  if (parts.count >= 2 && parts.last == u"env" && !isOneOf(parts.first, kExampleWords)) return true;
  if (isKeyFileName(name) && !name.endsWith(u".pub")) return true;
  if (isHistoryFileName(name)) return true;
  if (parts.count >= 3 && (name.contains(u".tfstate.") || name.contains(u".tfvars.")) && !isOneOf(parts.last, kExampleWords))
    return true;
  if (isCloudCredentialName(name)) return true;
  if (isOneOf(parts.first, kSecretFirstParts)) {
    // "secrets.md" is prose about secrets; a config-like or bare "secrets" file holds them. A
    // name that is not config-like still meets the key-extension rule below ("secret.pem").
    const bool configLike = parts.count == 1 || isOneOf(parts.last, kConfigExtensions);
    if (configLike && !anyPartIsExample(name)) return true;
  }
  // The extension as fileExtension reads it: none for a name whose only dot leads it.
  return parts.lastDot > 0 && isOneOf(parts.last, kSecretExtensions);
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

bool isSecretEntry(QStringView parent, const QString& name) {
  if (name.isEmpty()) return false;
  if (isSecretFileName(name)) return true;
  constexpr QStringView dockerConfig = u"config.json";
  return name.size() == dockerConfig.size() && name.compare(dockerConfig, Qt::CaseInsensitive) == 0 &&
         parent.compare(u".docker", Qt::CaseInsensitive) == 0;
}

} // namespace

bool isSecretPath(const QString& path) {
  const PathTail tail = pathTail(path);
  return isSecretEntry(tail.parent, tail.name.toString());
}

std::optional<QString> secretOrBinaryReason(QStringView parent, const QString& name) {
  if (isSecretEntry(parent, name)) return QStringLiteral("secret");
  if (!name.isEmpty() && hasBinaryExtension(name)) return QStringLiteral("binary");
  return std::nullopt;
}

std::optional<QString> secretOrBinaryReason(const QString& path) {
  const PathTail tail = pathTail(path);
  return secretOrBinaryReason(tail.parent, tail.name.toString());
}

bool looksBinary(const QByteArray& bytes) {
  return bytes.left(8'192).contains('\0');
}

} // namespace corvane
