/*
 * Builds zip archives in memory with writeZip, damages some of them through patchZipHeaders, and
 * checks what XmindArchive answers for an entry name: the bytes, std::nullopt or a
 * FormatException. Well-formed archives cover exact names, larger entries and strong compression.
 * The last test sends a table of broken or oversized archives through formatErrorOf and looks for
 * a telling part of the message.
 */
#include "interchange/xmind/xmind_archive.h"

#include "app/log/errors.h"
#include "zip_writer.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::patchZipHeaders;
using test::writeZip;
using test::ZipEntry;

// Bytes that deflate hardly at all, so only the size cap can refuse them.
QByteArray noise(qsizetype size) {
  QByteArray bytes(size, Qt::Uninitialized);
  // The fixed start value gives the same bytes on every run. The unsigned arithmetic wraps by
  // definition, and the top byte is taken because the low bits of such a generator repeat after
  // short cycles, which deflate could exploit.
  quint64 state = 0x9e3779b97f4a7c15ULL;
  for (qsizetype i = 0; i < size; ++i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    bytes[i] = static_cast<char>(state >> 56);
  }
  return bytes;
}

// Opening and reading share one try, so a refusal at either step is reported. Without an exception
// the result is a null string, which contains none of the expected texts and so fails the case.
QString formatErrorOf(const QByteArray& archive, const char* name) {
  try {
    XmindArchive::open(archive).entry(name);
  } catch (const FormatException& error) {
    return error.message();
  }
  return {};
}

TEST(XmindArchive, FindsOnlyTopLevelEntriesOfTheExactName) {
  const QByteArray archive = writeZip({{"content.xml", "<xml/>", true},
                                       {"content.json", "[]"},
                                       {"Styles.xml", "<a/>"},
                                       {"sub/styles.xml", "<b/>"},
                                       {"folder/", ""}});
  const XmindArchive opened = XmindArchive::open(archive);
  EXPECT_EQ(opened.entry("content.xml"), QByteArray("<xml/>"));
  EXPECT_EQ(opened.entry("content.json"), QByteArray("[]"));
  // Styles.xml differs in case and sub/styles.xml lies in a folder, so neither may stand in for
  // the name asked for.
  EXPECT_EQ(opened.entry("styles.xml"), std::nullopt);
  EXPECT_EQ(opened.entry("CONTENT.XML"), std::nullopt);
  EXPECT_EQ(opened.entry("folder"), std::nullopt);
}

TEST(XmindArchive, ReadsEntriesLargerThanOneChunkWhole) {
  const QByteArray text = noise(300 * 1024);
  for (const bool stored : {true, false}) {
    const QByteArray archive = writeZip({{"content.json", text, stored}});
    EXPECT_EQ(XmindArchive::open(archive).entry("content.json"), text) << stored;
  }
}

TEST(XmindArchive, SmallEntriesMayCompressWellBeyondTheRatio) {
  // A megabyte of zeros deflates to roughly a thousandth of its size, yet it must be read whole;
  // the 4 MiB entry in the next test is refused for its ratio.
  const QByteArray zeros(1024 * 1024, '\0');
  EXPECT_EQ(XmindArchive::open(writeZip({{"content.xml", zeros}})).entry("content.xml"), zeros);
}

TEST(XmindArchive, HostileArchivesAreFormatErrors) {
  const QByteArray good = writeZip({{"content.xml", QByteArray(5000, 'x')}});

  QByteArray badCrc = good;
  // Local and central header get the same wrong value, so they agree with each other and the
  // mismatch shows against the data.
  patchZipHeaders(badCrc, "content.xml", test::localCrcOffset, test::centralCrcOffset, 0x12345678);

  // The headers claim one byte; 65 MiB come out of the deflate stream.
  QByteArray understated = writeZip({{"content.xml", noise(65 * 1024 * 1024), false, 1}});
  patchZipHeaders(understated, "content.xml", test::localSizeOffset, test::centralSizeOffset, 1);

  QList<ZipEntry> many;
  // The loop runs to 10,000 inclusive and so makes 10,001 entries, one past the limit.
  for (int i = 0; i <= 10'000; ++i) many.append({QByteArray("f") + QByteArray::number(i), QByteArray(), true});

  // Cutting 30 bytes removes the zip's end record, which takes at least 22. The 64 MiB case is a
  // single byte over the cap.
  const struct {
    const char* name;
    QByteArray archive;
    QString expected;
  } cases[] = {
      {"not a zip", "plain text, no archive", "Not a readable .xmind archive"},
      {"truncated", good.left(good.size() - 30), "Not a readable .xmind archive"},
      {"failed CRC", badCrc, "CRC"},
      {"past 64 MiB", writeZip({{"content.xml", noise(64 * 1024 * 1024 + 1), true}}), "64 MiB"},
      {"understated size", understated, "64 MiB"},
      {"1000:1", writeZip({{"content.xml", QByteArray(4 * 1024 * 1024, 'a'), false, 9}}), "100 times"},
      {"10,001 entries", writeZip(many), "more than 10000 entries"},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(formatErrorOf(c.archive, "content.xml").contains(c.expected, Qt::CaseInsensitive))
        << c.name << ": " << formatErrorOf(c.archive, "content.xml").toStdString();
  }
}

} // namespace
} // namespace corvane
