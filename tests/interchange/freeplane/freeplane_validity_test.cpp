/*
 * Writes maps with awkward content as Freeplane sheets and parses the result with two independent
 * readers, Qt's QXmlStreamReader and Python's expat. hostileMap puts one run of characters into
 * many text fields, writeFreeplaneSheet turns the map into XML, and readBack collects the JSON of
 * the DATA attributes. That JSON must give back the original text, apart from the one change
 * keptByTheStore makes. The last test uses depth instead of characters: a chain of 100,000 nodes
 * and a note nested as deeply, written on a small stack.
 */
#include "interchange/freeplane/freeplane_writer.h"
#include "model/json_members.h"
#include "rich_map.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace corvane {
namespace {

using test::plainNode;

// Every character XML 1.0 cannot carry, and a surrogate without its partner.
QString hostileCharacters() {
  QString text;
  // Starts at 1, so NUL is left out. The range also takes in tab, line feed and carriage return,
  // which XML allows but which a parser turns into spaces in an attribute value unless they are
  // written as references.
  for (char16_t unit = 1; unit < 0x20; ++unit) text += QChar(unit);
  text += QChar(0xFFFE);
  text += QChar(0xFFFF);
  // Comes last so that whatever is appended decides whether it stays unpaired: hostileMap adds "b"
  // or "</p>", neither of which is a low surrogate.
  text += QChar(0xD800);
  return text;
}

// What the app data gives back: the store keeps a lone surrogate as "?".
QString keptByTheStore(const QString& text) {
  QString kept = text;
  // One character replaces one, so lengths and positions stay comparable. 0xD800 is the only
  // surrogate in the hostile text.
  return kept.replace(QChar(0xD800), u'?');
}

MapDocument hostileMap() {
  const QString hostile = hostileCharacters();
  MapDocument document;
  document.id = "m1";
  document.title = "T" + hostile;
  document.sheets = {{"s1", "m1", "S" + hostile, "root", 0}};
  // The root keeps a plain text; the hostile node is nodes[1], the index both tests use to look up
  // the expected values.
  MapNode root = plainNode("root", "s1", std::nullopt, "Root");
  MapNode node = plainNode("n1", "s1", "root", "a" + hostile + "b");
  node.noteHtml = "<p>note" + hostile + "</p>";
  node.detailHtml = "detail" + hostile;
  node.tags = {"t" + hostile, "u"};
  node.attributes = {{"k" + hostile, "v" + hostile}};
  node.link = "https://example.org/" + hostile;
  node.localisedStyleRef = "ref" + hostile;
  RelationStyle style;
  style.labelFontFamily = "F" + hostile;
  document.nodes = {root, node};
  document.relations = {{"e1", "m1", "s1", "n1", "root", "label" + hostile, style}};
  return document;
}

// The DATA attribute of every `corvane` element, in document order, or the reader's error.
struct ReadBack {
  QString error;
  QList<Json> data;
  int maxDepth = 0;
};

ReadBack readBack(const QString& text) {
  ReadBack result;
  QXmlStreamReader reader(text);
  int depth = 0;
  // atEnd() also turns true after an error, so a malformed document ends the loop and its error is
  // picked up below.
  while (!reader.atEnd()) {
    reader.readNext();
    if (reader.isStartElement()) {
      // The depth is raised before it is compared, so the outermost element counts as 1 and
      // <a><b/></a> gives 2.
      result.maxDepth = std::max(result.maxDepth, ++depth);
      if (reader.name() == u"corvane")
        result.data.append(Json::parse(reader.attributes().value("DATA").toString().toStdString()));
    } else if (reader.isEndElement()) {
      --depth;
    }
  }
  if (reader.hasError()) result.error = reader.errorString();
  return result;
}

QString member(const Json& object, const char* key) {
  // The contains() check must come first, because reading a missing key of a const object is
  // undefined. The placeholder makes a missing member show up as a plain mismatch.
  return object.contains(key) ? QString::fromStdString(object[key].get<std::string>()) : QStringLiteral("(absent)");
}

TEST(FreeplaneValidityTest, CharactersXmlCannotCarryStillGiveAWellFormedFileAndComeBackFromTheAppData) {
  const MapDocument document = hostileMap();
  const QString text = writeFreeplaneSheet(document, "s1");
  const ReadBack parsed = readBack(text);
  ASSERT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
  // One object for the root and one for n1, in document order. This has to be an ASSERT, since
  // both are indexed below.
  ASSERT_EQ(parsed.data.size(), 2);
  const Json& root = parsed.data[0];
  // Map and sheet titles travel in the "map" member of the root's object; the fields of a node sit
  // directly in its own object.
  EXPECT_EQ(member(root["map"], "title"), keptByTheStore(document.title));
  EXPECT_EQ(member(root["map"], "sheetTitle"), keptByTheStore(document.sheets[0].title));
  const Json& node = parsed.data[1];
  EXPECT_EQ(member(node, "text"), keptByTheStore(document.nodes[1].text));
  EXPECT_EQ(member(node, "note"), keptByTheStore(*document.nodes[1].noteHtml));
  EXPECT_EQ(member(node, "detail"), keptByTheStore(*document.nodes[1].detailHtml));
  EXPECT_EQ(member(node, "styleRef"), keptByTheStore(*document.nodes[1].localisedStyleRef));
  // Tags keep their separating line feed and tab, line feed and carriage return as references.
  EXPECT_TRUE(text.contains("TAGS=\"t&#x9;&#xA;&#xD;?&#xA;u\"")) << text.toStdString();
}

TEST(FreeplaneValidityTest, PythonsExpatReadsTheFilesAsWellAndQtReadsTheRichMap) {
  QTemporaryDir folder;
  const QString path = folder.filePath("hostile.mm");
  {
    // The inner scope closes the file, which flushes it to disk before Python opens it.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(writeFreeplaneSheet(hostileMap(), "s1").toUtf8());
  }
  // The hostile file goes first, so its two objects are the first two lines that the script
  // prints.
  QStringList paths{path};
  for (const char* sheet : {"s1", "s2", "s3"}) {
    paths << folder.filePath(QString::fromLatin1(sheet) + ".mm");
    QFile file(paths.last());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QString text = writeFreeplaneSheet(test::richThreeSheetMap(), sheet);
    EXPECT_TRUE(readBack(text).error.isEmpty()) << sheet;
    file.write(text.toUtf8());
  }
  // Prints the text, note and detail of every app-data object, escaped as JSON.
  const char* script =
      "import json, sys, xml.parsers.expat\n"
      "for path in sys.argv[1:]:\n"
      "    found = []\n"
      "    p = xml.parsers.expat.ParserCreate()\n"
      "    def start(name, attrs):\n"
      "        if name == 'corvane': found.append(json.loads(attrs['DATA']))\n"
      "    p.StartElementHandler = start\n"
      "    p.Parse(open(path, 'rb').read(), True)\n"
      "    for d in found: print(json.dumps([d.get('text'), d.get('note'), d.get('detail')]))\n";
  QProcess python;
  // With -c, Python's sys.argv[0] is "-c" and the paths follow it, which is why the script starts
  // at argv[1:].
  python.start(CORVANE_SYSTEM_PYTHON, QStringList{"-c", script} + paths);
  ASSERT_TRUE(python.waitForFinished(30000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // json.dumps escapes line feeds inside strings, so each printed object takes exactly one line
  // and splitting at line feeds cannot cut one in two.
  const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
  ASSERT_GE(lines.size(), 2);
  // lines[0] belongs to the root and lines[1] to n1, the node with the hostile text, note and
  // detail.
  const Json hostile = Json::parse(lines[1].toStdString());
  const MapDocument map = hostileMap();
  const MapNode& node = map.nodes[1];
  EXPECT_EQ(QString::fromStdString(hostile[0].get<std::string>()), keptByTheStore(node.text));
  EXPECT_EQ(QString::fromStdString(hostile[1].get<std::string>()), keptByTheStore(*node.noteHtml));
  EXPECT_EQ(QString::fromStdString(hostile[2].get<std::string>()), keptByTheStore(*node.detailHtml));
}

// Runs `work` on a thread with a small stack, as a worker of the application has.
void onSmallStack(const std::function<void()>& work) {
  std::unique_ptr<QThread> thread(QThread::create(work));
  // Has to be set before start(); a running thread keeps the stack it was given.
  thread->setStackSize(256 * 1024);
  thread->start();
  ASSERT_TRUE(thread->wait(120000));
}

// 256 KiB shared by 100,000 levels is less than 3 bytes a level, so a writer that called itself
// once per level, for nodes or for note markup, would overflow the stack.
TEST(FreeplaneValidityTest, DeepChainsAndDeeplyNestedNotesWriteOnASmallStack) {
  constexpr int depth = 100'000;
  MapDocument document;
  document.id = "m1";
  document.sheets = {{"s1", "m1", "S", "n0", 0}};
  document.nodes.reserve(depth);
  // Each node is the child of the one before it: n0 has no parent, n1 hangs under n0, and so on to
  // n99999.
  for (int i = 0; i < depth; ++i)
    document.nodes.append(plainNode(QString::number(i).prepend('n'), "s1",
                                    i == 0 ? std::nullopt : std::optional(QString::number(i - 1).prepend('n')), "x"));
  QString note;
  for (int i = 0; i < depth; ++i) note += "<b>";
  note += "deep";
  for (int i = 0; i < depth; ++i) note += "</b>";
  document.nodes[1].noteHtml = note;

  QString text;
  onSmallStack([&] { text = writeFreeplaneSheet(document, "s1"); });
  const ReadBack parsed = readBack(text);
  EXPECT_TRUE(parsed.error.isEmpty()) << parsed.error.toStdString();
  // 100,000 nested node elements inside the map element make 100,001 levels. The note under n1
  // reaches a little deeper still.
  EXPECT_GE(parsed.maxDepth, depth + 1);
  // Shows that the note was written as markup and not reduced to escaped text.
  EXPECT_TRUE(text.contains("<richcontent TYPE=\"NOTE\"><html><body><b><b>"));
}

} // namespace
} // namespace corvane
