/*
 * Writes through one connection to an encrypted temporary database and checks what comes back:
 * values of each storage class, error codes, where the key may appear, nested runs of one
 * statement, and columns read with a remembered text. Every test owns a TempDatabase, whose open()
 * gives a new connection to the same file with the same key, so a second open shows what reached
 * the disk.
 */
#include "storage/sql/connection.h"
#include "storage/sql/copied_rows.h"
#include "storage/sql/database_error.h"
#include "support/temp_database.h"

#include <QFile>

#include <gtest/gtest.h>

namespace corvane::sql {
namespace {

using test::TempDatabase;

TEST(Connection, ReopensWithTheSameKeyAndKeepsTheFileUnreadableWithout) {
  TempDatabase temp;
  {
    // The inner scope closes this connection before the file is opened again, so the rows compared
    // below cannot come from its memory.
    auto db = temp.open();
    db->execute(QStringLiteral("CREATE TABLE t (a TEXT, b INTEGER, c REAL, d BLOB, e)"));
    // The integer needs more than 32 bits and the blob starts with a zero byte, so a narrowed
    // number or a blob cut at its first zero would show up in the comparison.
    db->execute(QStringLiteral("INSERT INTO t VALUES (?, ?, ?, ?, ?)"),
                {QStringLiteral("héllo"), qint64(1) << 40, 2.5, QByteArray("\0\1", 2), std::monostate{}});
  }
  auto db = temp.open();
  const auto rows = db->selectRows(QStringLiteral("SELECT * FROM t"));
  ASSERT_EQ(rows.size(), 1);
  EXPECT_EQ(rows[0][QStringLiteral("a")], SqlValue(QStringLiteral("héllo")));
  EXPECT_EQ(rows[0][QStringLiteral("b")], SqlValue(qint64(1) << 40));
  EXPECT_EQ(rows[0][QStringLiteral("c")], SqlValue(2.5));
  EXPECT_EQ(rows[0][QStringLiteral("d")], SqlValue(QByteArray("\0\1", 2)));
  EXPECT_TRUE(isNull(rows[0][QStringLiteral("e")]));

  QFile file(temp.path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // An unencrypted SQLite file starts with this text in its header.
  EXPECT_FALSE(file.readAll().contains("SQLite format 3"));
}

TEST(Connection, AWrongKeyFailsAtOpenWithoutShowingAnyKey) {
  TempDatabase temp;
  // The table puts encrypted content in the file for a wrong key to fail on; the temporary
  // connection is gone by the end of this line.
  temp.open()->execute(QStringLiteral("CREATE TABLE t (a)"));
  // 32 bytes, so this key fails for its value and not for its length; written as hex it is a run
  // of ones, which the search for "1111" below would find.
  QByteArray wrong(32, '\x11');
  try {
    Connection::open(temp.path(), wrong);
    FAIL() << "opened with a wrong key";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.primaryCode(), 26);  // SQLITE_NOTADB
    EXPECT_EQ(error.detail(), QStringLiteral("code=26 extended=26"));
    EXPECT_FALSE(error.text().contains(QStringLiteral("1111")));
    EXPECT_FALSE(error.text().contains(TempDatabase::keyLiteral().mid(2, 16)));
  }
  // A key of only 16 bytes is refused with the same exception type.
  EXPECT_THROW(Connection::open(temp.path(), QByteArray(16, 'k')), DatabaseError);
}

TEST(Connection, EngineErrorsCarryPrimaryAndExtendedCodes) {
  TempDatabase temp;
  auto db = temp.open();
  db->execute(QStringLiteral("CREATE TABLE t (id TEXT PRIMARY KEY, flag INTEGER CHECK (flag IN (0, 1)))"));
  db->execute(QStringLiteral("INSERT INTO t VALUES ('a', 0)"));
  struct Case {
    const char* sql;
    const char* detail;
  };
  // The low byte of an extended code is the primary code: 1555 = 6 * 256 + 19 (primary key) and
  // 275 = 1 * 256 + 19 (check). A missing table has no finer code, so both numbers are 1.
  for (const Case& c : {Case{"INSERT INTO t VALUES ('a', 1)", "code=19 extended=1555"},
                        Case{"INSERT INTO t VALUES ('b', 2)", "code=19 extended=275"},
                        Case{"SELECT * FROM missing", "code=1 extended=1"}}) {
    try {
      db->execute(QString::fromLatin1(c.sql));
      ADD_FAILURE() << c.sql;
    } catch (const DatabaseError& error) {
      EXPECT_EQ(error.detail(), QString::fromLatin1(c.detail)) << c.sql;
      EXPECT_EQ(error.typeName(), QStringLiteral("DatabaseError"));
    }
  }
}

TEST(Connection, TheKeyNeverReachesStatementText) {
  TempDatabase temp;
  QStringList issued;
  auto db = temp.open();
  // The observer writes to `issued` by reference; the list is declared before the connection and
  // so outlives it.
  db->setStatementObserver([&](const QString& sql) { issued << sql; });
  db->execute(QStringLiteral("CREATE TABLE t (a)"));
  db.reset();
  // Observe a full open as well: the key goes through the key API, not through SQL.
  auto again = temp.open();
  // Hex digits can be written in either case, so the search ignores case.
  for (const auto& sql : issued) EXPECT_FALSE(sql.contains(TempDatabase::keyLiteral().mid(2, 16), Qt::CaseInsensitive));
  EXPECT_TRUE(issued.contains(QStringLiteral("CREATE TABLE t (a)")));
}

TEST(Connection, ANestedRunOfTheSameStatementGetsItsOwnCopy) {
  TempDatabase temp;
  auto db = temp.open();
  db->execute(QStringLiteral("CREATE TABLE t (a INTEGER)"));
  for (qint64 i = 0; i < 3; ++i) db->execute(QStringLiteral("INSERT INTO t VALUES (?)"), {i});
  const QString all = QStringLiteral("SELECT a FROM t ORDER BY a");
  int pairs = 0;
  // The outer run is still stepping when its callback selects the same text. Were the one prepared
  // statement shared, the inner run would disturb the outer one's position; with a copy each, 3
  // outer rows times 3 inner rows make 9.
  db->forEachRow(all, {}, [&](const Statement&) { pairs += int(db->selectRows(all).size()); });
  EXPECT_EQ(pairs, 9);
}

// Reading down a column while keeping its last text gives what a plain read gives, row by row,
// for every stored type; only a text equal to the row before's comes back sharing its memory.
// Rows copied out and read after the statement finished give the same values, shared alike.
TEST(Connection, AColumnReadDownItsRowsGivesThePlainValuesAndSharesOnlyRepeatedTexts) {
  TempDatabase temp;
  auto db = temp.open();
  db->execute(QStringLiteral("CREATE TABLE t (n INTEGER, v)"));
  // The null QStrings are stored as empty text, unlike the SqlValue() further on, which is SQL
  // NULL. The emoji takes two UTF-16 units, and "samf" has the length of "same" with another last
  // character.
  const SqlArgs stored{QStringLiteral("same"), QStringLiteral("same"), QString(), QString(), QStringLiteral("äé 😀"),
                       QStringLiteral("äé 😀"), SqlValue(), QStringLiteral("same"), qint64(7), 2.5,
                       QByteArray("\x00\x01", 2), QStringLiteral("samf")};
  for (qsizetype i = 0; i < stored.size(); ++i)
    db->execute(QStringLiteral("INSERT INTO t VALUES (?, ?)"), {qint64(i), stored[i]});
  // Each row: the value read, and whether it shares the text of the row before.
  QList<std::pair<SqlValue, bool>> read;
  QString previous;
  CopiedRows copied;
  const auto readAndShared = [](const SqlValue& value, const QString& before) {
    const auto* text = std::get_if<QString>(&value);
    // Equal contents are not enough here: only the same data address proves that the memory is
    // shared.
    return std::pair(value, text && !before.isNull() && text->constData() == before.constData());
  };
  db->forEachRow(QStringLiteral("SELECT n, v FROM t ORDER BY n"), {}, [&](const Statement& row) {
    // Taken before value() replaces `previous`. The copy also keeps the old text's memory alive,
    // so a new text cannot land at the same address and pass for a shared one.
    const QString before = previous;
    const SqlValue value = row.value(1, previous);
    EXPECT_EQ(value, row.value(1));
    read.append(readAndShared(value, before));
    copied.append(row);
  });
  ASSERT_EQ(read.size(), stored.size());
  ASSERT_EQ(copied.size(), stored.size());
  // True at 1, 3 and 5, the second of each equal pair. Row 3 can only count as shared if the empty
  // text of row 2 came back as a non-null QString.
  const QList<bool> shared{false, true, false, true, false, true, false, false, false, false, false, false};
  QString previousCopied;
  // Each column needs its own remembered text; column 0 holds only integers and must not disturb
  // what column 1 remembers.
  QString previousNumber;
  for (qsizetype i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read[i].first, std::holds_alternative<QString>(stored[i]) && std::get<QString>(stored[i]).isNull()
                                 ? SqlValue(QString(""))
                                 : stored[i]);
    EXPECT_EQ(read[i].second, shared[i]);
    EXPECT_EQ(copied.value(i, 0, previousNumber), SqlValue(qint64(i)));
    const QString before = previousCopied;
    // Compares the value and the sharing flag together with what the live read gave.
    EXPECT_EQ(readAndShared(copied.value(i, 1, previousCopied), before), read[i]);
  }
}

} // namespace
} // namespace corvane::sql
