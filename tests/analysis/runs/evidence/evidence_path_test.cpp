/*
 * Pins down how a cited path is joined to a project root by its text, with roots that need not
 * exist. resolveEvidencePath gives either nothing or a result holding the file path, whether
 * opening is refused, and which item and folder to reveal. The tests go from refused paths and
 * roots to joined ones, then to the opening decision and to bundles.
 */
#include "analysis/runs/evidence/evidence_path.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

const QString kRoot = QStringLiteral("/home/me/project");

TEST(EvidencePathTest, RefusesEveryPathThatCouldLeaveTheFolder) {
  // Windows forms such as C:x are refused even under this Unix-style root. So are control
  // characters, names ending in a dot or a blank, and paths such as "./" that leave no name once
  // the dots and slashes are gone.
  const QStringList refused{QStringLiteral("../x"),    QStringLiteral("a/../../x"), QStringLiteral("/etc/passwd"),
                            QStringLiteral("\\etc\\passwd"), QStringLiteral("C:x"), QStringLiteral("c:\\x"),
                            QStringLiteral("a:b"),     QStringLiteral("a/b\tc"),   QStringLiteral("a\nb"),
                            QStringLiteral("a/b."),    QStringLiteral("a/b "),     QStringLiteral("a/.../b"),
                            QStringLiteral(""),        QStringLiteral("   "),      QStringLiteral("/"),
                            QStringLiteral("./"),      QStringLiteral("\\\\server\\share")};
  for (const QString& path : refused) {
    EXPECT_EQ(resolveEvidencePath(kRoot, path), std::nullopt) << path.toStdString();
    // Both functions have to agree, so that a path can be judged without a root at hand.
    EXPECT_FALSE(isWellFormedEvidencePath(path)) << path.toStdString();
  }
}

TEST(EvidencePathTest, JoinsWellFormedPathsUnderTheRoot) {
  struct Case {
    QString root;
    QString path;
    QString file;
  };
  // Single dots and empty segments drop out and a backslash separates, so "./a//b" becomes "a/b".
  // Trailing slashes of the root collapse, and the root "/" gains no second one. A leading dot in
  // a name is kept.
  const QList<Case> cases{
      {kRoot, QStringLiteral("./a//b"), kRoot + QStringLiteral("/a/b")},
      {kRoot, QStringLiteral("a\\b"), kRoot + QStringLiteral("/a/b")},
      {kRoot + QStringLiteral("/"), QStringLiteral("src/main.go"), kRoot + QStringLiteral("/src/main.go")},
      {kRoot + QStringLiteral("//"), QStringLiteral("src/main.go"), kRoot + QStringLiteral("/src/main.go")},
      {QStringLiteral("/"), QStringLiteral("a/b.md"), QStringLiteral("/a/b.md")},
      {kRoot, QStringLiteral(".hidden/.env.md"), kRoot + QStringLiteral("/.hidden/.env.md")},
  };
  for (const Case& c : cases) {
    const auto resolved = resolveEvidencePath(c.root, c.path);
    ASSERT_TRUE(resolved) << c.path.toStdString();
    EXPECT_EQ(resolved->filePath, c.file) << c.path.toStdString();
    // Outside a bundle the item to reveal is the file itself.
    EXPECT_EQ(resolved->revealItem, c.file);
  }
}

TEST(EvidencePathTest, RefusesARootThatIsNotAnAbsoluteFolder) {
  for (const QString& root : {QStringLiteral(""), QStringLiteral("project"), QStringLiteral("C:\\work"),
                              QStringLiteral("~/project"), QStringLiteral("/home/\x01me")})
    EXPECT_EQ(resolveEvidencePath(root, QStringLiteral("a.md")), std::nullopt) << root.toStdString();
}

TEST(EvidencePathTest, DecidesWhetherTheFileMayBeOpened) {
  struct Case {
    QString path;
    bool openRefused;
  };
  // NOTES.MD shows that the case of the extension does not matter, and Makefile that a name
  // without an extension can be refused too.
  const QList<Case> cases{
      {QStringLiteral("README.md"), false},      {QStringLiteral("cmd/main.go"), false},
      {QStringLiteral("Cargo.lock"), false},     {QStringLiteral("docs/guide.rst"), false},
      {QStringLiteral("src/app.py"), true},      {QStringLiteral("web/app.js"), true},
      {QStringLiteral("lib/task.rb"), true},     {QStringLiteral("index.php"), true},
      {QStringLiteral("build.sh"), true},        {QStringLiteral("site/index.html"), true},
      {QStringLiteral("app.desktop"), true},     {QStringLiteral("Makefile"), true},
      {QStringLiteral("tool.exe"), true},        {QStringLiteral("NOTES.MD"), false},
  };
  for (const Case& c : cases) {
    const auto resolved = resolveEvidencePath(kRoot, c.path);
    ASSERT_TRUE(resolved) << c.path.toStdString();
    EXPECT_EQ(resolved->openRefused, c.openRefused) << c.path.toStdString();
  }
}

TEST(EvidencePathTest, AFileInsideABundleRevealsTheFolderHoldingTheBundle) {
  struct Case {
    QString path;
    QString bundle;
  };
  // With nested bundles the outermost one counts: the third path reveals Kit.framework, not the
  // Old.bundle inside it.
  const QList<Case> cases{
      {QStringLiteral("dist/X.app/Contents/Info.md"), QStringLiteral("dist/X.app")},
      {QStringLiteral("Y.{0A1B-2C3D}/readme.md"), QStringLiteral("Y.{0A1B-2C3D}")},
      {QStringLiteral("a/Kit.framework/b/Old.bundle/c.md"), QStringLiteral("a/Kit.framework")},
  };
  for (const Case& c : cases) {
    const auto resolved = resolveEvidencePath(kRoot, c.path);
    ASSERT_TRUE(resolved) << c.path.toStdString();
    // A .md file may otherwise be opened; lying inside a bundle overrides that.
    EXPECT_TRUE(resolved->openRefused);
    EXPECT_EQ(resolved->revealItem, kRoot + u'/' + c.bundle);
    // The section call drops the last segment, so for dist/X.app the folder is dist under the
    // root.
    EXPECT_EQ(resolved->folderToReveal, (kRoot + u'/' + c.bundle).section(u'/', 0, -2));
    EXPECT_EQ(resolved->filePath, kRoot + u'/' + c.path);
  }
  // The bundle as the cited name itself is the file to reveal.
  const auto named = resolveEvidencePath(kRoot, QStringLiteral("dist/X.app"));
  ASSERT_TRUE(named);
  EXPECT_TRUE(named->openRefused);
  EXPECT_EQ(named->folderToReveal, kRoot + QStringLiteral("/dist"));
}

} // namespace
} // namespace corvane
