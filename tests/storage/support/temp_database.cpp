/*
 * Builds one fixed 32-byte key, 0xA0 up to 0xBF, which open() passes raw and keyLiteral() spells
 * as hex, so both forms name the same key.
 */
#include "support/temp_database.h"

namespace corvane::test {

TempDatabase::TempDatabase() = default;

QByteArray TempDatabase::key() {
  QByteArray key(32, '\0');
  for (int i = 0; i < key.size(); ++i) key[i] = char(0xA0 + i);
  return key;
}

QString TempDatabase::keyLiteral() { return QStringLiteral("x'") + QString::fromLatin1(key().toHex()) + QLatin1Char('\''); }

std::unique_ptr<sql::Connection> TempDatabase::open() const { return sql::Connection::open(path(), key()); }

} // namespace corvane::test
