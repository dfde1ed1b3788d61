/*
 * Pins down the rules that decide what the analysis may touch in a project folder, mostly as
 * tables of inputs and expected answers. The first tests judge names and content: secret, binary,
 * ignored or project file. The next ones turn a typed path into a relative one or a refusal and
 * compare paths by segment. The last covers which cited files may be opened directly. Apart from
 * the counts read from the sandbox limits, the checks work on strings and bytes alone and need no
 * files on disk.
 */
#include "analysis/engine/folder/file_tables.h"
#include "analysis/engine/folder/project_path.h"
#include "analysis/engine/folder/sandbox_limits.h"
#include "analysis/engine/folder/secret_rules.h"

#include <gtest/gtest.h>

namespace corvane {
namespace {

TEST(SecretRulesTest, FileNamesAreJudgedByTheRulesInOrder) {
  // Near misses matter as much as hits. ".env.local" is secret but the templates ".env.example"
  // and ".env.dist" are not, and "id_rsa" is secret but its public half "id_rsa.pub" is not. A
  // shell history needs letters between the dot and "_history", so "._history" and ".a1_history"
  // pass as ordinary files.
  const std::vector<std::pair<const char*, bool>> cases{
      {".npmrc", true}, {"KUBECONFIG", true}, {"wp-config.php", true},
      {".env", true}, {".env.local", true}, {".envrc", true}, {".env-prod", true}, {".environment", false},
      {".env.example", false}, {".env.dist", false}, {"example.env", false}, {"prod.env", true}, {"env", false},
      {"id_rsa", true}, {"id_ed25519_work", true}, {"id_rsa.pub", false}, {"ssh_host_ed25519_key", true},
      {".envrc.local", true}, {".env_prod", true}, {".envrcx", false}, {"ssh_host_key", false},
      {".bash_history", true}, {".zsh_history", true}, {"bash_history", false}, {"._history", false}, {".a1_history", false},
      {"service_account.json", true}, {"serviceaccount.json.bak", false},
      {"x.tfvars.json", true}, {"x.tfvars.example", false}, {"terraform.tfstate", true},
      {"client_secret_123.json", true}, {"client_secrets.json", true}, {"service-account-prod.json", true},
      {"serviceaccount.yaml", false},
      {"secrets", true}, {"secrets.yaml", true}, {"credentials.txt", true}, {"secrets.md", false},
      {"credentials.example.json", false}, {"secret.rs", false},
      // Not config-like, yet still a key by its extension.
      {"secret.pem", true},
      {"server.key", true}, {"vault.kdbx", true}, {"notes.asc", true}, {".pem", false}, {"main.dart", false},
      {"config.json", false}, {"README.md", false}};
  for (const auto& [name, secret] : cases) EXPECT_EQ(isSecretFileName(QString::fromUtf8(name)), secret) << name;
}

TEST(SecretRulesTest, PathsLookAtTheFileNameAndADockerConfig) {
  // "config.json" alone is harmless and becomes secret only inside a ".docker" folder. Both kinds
  // of slash and either letter case have to match.
  EXPECT_TRUE(isSecretPath("home/.docker/config.json"));
  EXPECT_TRUE(isSecretPath("home\\.Docker\\Config.JSON"));
  EXPECT_FALSE(isSecretPath("config.json"));
  EXPECT_FALSE(isSecretPath("docker/config.json"));
  // Empty segments and a trailing slash are dropped before the file name is taken, which leaves
  // ".env".
  EXPECT_TRUE(isSecretPath("deploy//.env/"));
  EXPECT_FALSE(isSecretPath(""));
  EXPECT_FALSE(isSecretPath("///"));
  EXPECT_EQ(secretOrBinaryReason("a/.env"), "secret");
  EXPECT_EQ(secretOrBinaryReason("assets/Logo.PNG"), "binary");
  // A leading dot starts a hidden name and not an extension, so ".png" has none and is not binary.
  EXPECT_EQ(secretOrBinaryReason(".png"), std::nullopt);
  EXPECT_EQ(secretOrBinaryReason("src/main.ts"), std::nullopt);
}

TEST(SecretRulesTest, OnlyAZeroByteAmongTheFirst8192BytesMakesContentBinary) {
  QByteArray early(8'192, 'a');
  // Index 8191 is the 8192nd byte, the last one looked at. In the other array the zero sits at
  // index 8192, one past it, and is not noticed.
  early[8'191] = '\0';
  QByteArray late(8'193, 'a');
  late[8'192] = '\0';
  EXPECT_TRUE(looksBinary(early));
  EXPECT_FALSE(looksBinary(late));
  // The length is given because QByteArray would otherwise stop at the zero and be empty, which is
  // the case on the next line.
  EXPECT_TRUE(looksBinary(QByteArray("\0", 1)));
  EXPECT_FALSE(looksBinary(QByteArray()));
}

TEST(FolderRulesTest, ExtensionsFoldersAndProjectFilesIgnoreLetterCase) {
  EXPECT_EQ(fileExtension("Logo.PNG"), "png");
  EXPECT_EQ(fileExtension(".gitignore"), "");
  EXPECT_EQ(fileExtension("a."), "");
  EXPECT_EQ(fileExtension("archive.tar.GZ"), "gz");
  EXPECT_TRUE(hasBinaryExtension("model.gguf"));
  EXPECT_FALSE(hasBinaryExtension("main.c"));
  EXPECT_TRUE(isIgnoredFolderName("Build"));
  EXPECT_TRUE(isIgnoredFolderName("Pods"));
  EXPECT_FALSE(isIgnoredFolderName("src"));
  EXPECT_TRUE(isProjectFile("CMakeLists.txt"));
  EXPECT_TRUE(isProjectFile("App.csproj"));
  EXPECT_TRUE(isProjectFile("Makefile"));
  EXPECT_FALSE(isProjectFile("package-lock.json"));
  // Adding or removing a table entry changes these counts, so such an edit has to be made here as
  // well.
  EXPECT_EQ(sandboxLimits().ignoredFolders.size(), 32);
  EXPECT_EQ(sandboxLimits().binaryExtensions.size(), 66);
  EXPECT_EQ(sandboxLimits().listingPageEntries, 200);
}

// The refused names are ones that Windows reserves or cannot keep, and they are refused on every
// platform. A reserved name stays reserved with an extension ("COM1.txt") or a space before it
// ("nul .txt"), and a segment may not end in a dot or a space. "com0" and "console" only resemble
// reserved names.
TEST(ProjectPathTest, InvalidSegmentsAreThoseNoFileSystemAccepts) {
  for (const char* invalid : {"aux", "COM1.txt", "lpt9.log", "con ", "a.", "a:b", "nul .txt", "..."})
    EXPECT_TRUE(isInvalidPathSegment(QString::fromUtf8(invalid))) << invalid;
  for (const char* valid : {"com0", "console", "auxiliary.txt", ".gitignore", "a b"})
    EXPECT_FALSE(isInvalidPathSegment(QString::fromUtf8(valid))) << valid;
}

TEST(ProjectPathTest, NormalisingGivesTheRelativeFormOrTheRefusal) {
  const QString hint = "Use a path relative to the project folder, such as \"src/main.dart\", without \"..\".";
  struct Case {
    QString path;
    QString relative;
    std::optional<SandboxRefusal> refusal;
    QString message;
  };
  // An empty relative path means the project folder itself. "a/../b" is refused although it would
  // end inside the folder, because ".." is not worked out at all. An invalid name counts as
  // missing and not as outside the root. Only "~" alone or before a slash means a home folder, so
  // "~user" is an ordinary name.
  const std::vector<Case> cases{
      {"src\\app.ts", "src/app.ts", {}, {}},
      {"./src//app.ts", "src/app.ts", {}, {}},
      {"  src/./a.dart ", "src/a.dart", {}, {}},
      {"", "", {}, {}},
      {".", "", {}, {}},
      {"/etc/passwd", {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"/etc/passwd\" is not."},
      {"~", {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"~\" is not."},
      {"~/x", {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"~/x\" is not."},
      {"C:\\x", {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"C:\\x\" is not."},
      {"c:", {}, SandboxRefusal::outsideRoot, "Paths are relative to the project folder; \"c:\" is not."},
      {"a/../b", {}, SandboxRefusal::outsideRoot, "The path \"a/../b\" leaves the project folder."},
      {"src/aux/x", {}, SandboxRefusal::missing, "That is not a valid path."},
      {QString("a") + QChar(u'\0') + "b", {}, SandboxRefusal::missing, "That is not a valid path."},
      {"~user", "~user", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    if (!c.refusal) {
      EXPECT_EQ(normaliseProjectPath(c.path), c.relative);
      continue;
    }
    // Caught by hand because the refusal, the message and the hint are all compared. The failure
    // after the call reports a path that was wrongly accepted.
    try {
      normaliseProjectPath(c.path);
      ADD_FAILURE() << "accepted";
    } catch (const SandboxViolation& violation) {
      EXPECT_EQ(violation.refusal(), *c.refusal);
      EXPECT_EQ(violation.message(), c.message);
      EXPECT_EQ(violation.hint(), hint);
    }
  }
}

TEST(ProjectPathTest, ContainmentIsBySegmentNotByPrefix) {
  EXPECT_TRUE(isWithinPath("/p/root", "/p/root/a"));
  // A folder does not lie within itself, so callers that accept the root must allow for it
  // separately.
  EXPECT_FALSE(isWithinPath("/p/root", "/p/root"));
  // A plain prefix test would accept this, since "/p/rootless" begins with "/p/root".
  EXPECT_FALSE(isWithinPath("/p/root", "/p/rootless/a"));
  EXPECT_TRUE(isWithinPath("/", "/etc"));
  EXPECT_TRUE(samePath("/p/root/", "/p/root"));
  EXPECT_EQ(relativePathParts("/p/root", "/p/root/a/b"), (QStringList{"a", "b"}));
  EXPECT_EQ(joinPath("/", {"a", "b"}), "/a/b");
  EXPECT_EQ(joinPath("/p", {}), "/p");
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

TEST(FileTablesTest, CitedFilesOpenDirectlyUnlessTheyWouldRunOrSitInABundle) {
  // The extension decides: source and plain text open directly, while scripts, pages that can run
  // code and files without an extension do not. "py" opens but "pyw" does not.
  const std::vector<std::pair<QString, bool>> opens{
      {"py", true},  {"dart", true}, {"markdown", true}, {"lock", true}, {"gradle", true},  {"ini", true},
      {"sh", false}, {"svg", false}, {"pyw", false},     {"ipynb", false}, {"html", false}, {"exe", false}, {"", false}};
  for (const auto& [extension, direct] : opens) EXPECT_EQ(opensDirectly(extension), direct) << extension.toStdString();
  EXPECT_TRUE(isRunnableExtension("applescript"));
  EXPECT_FALSE(isRunnableExtension("py"));

  // A bundle is known by its extension in any letter case, or by an ending of a dot and an
  // identifier in braces. Empty braces, text that is not hexadecimal and a missing dot do not
  // count.
  const std::vector<std::pair<QString, bool>> bundles{
      {"Photos.app", true},
      {"Thing.XCODEPROJ", true},
      {"Talk.key", true},
      {".app", false},  // a dot at the start is no extension
      {"app", false},
      {"notes.txt", false},
      {"Settings.{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", true},
      {"Settings.{}", false},
      {"Settings.{not-hex}", false},
      {"Settings{ABCD}", false},
  };
  for (const auto& [segment, bundle] : bundles) EXPECT_EQ(isBundleName(segment), bundle) << segment.toStdString();

  EXPECT_TRUE(startsWithDriveLetter("C:/Users"));
  EXPECT_TRUE(startsWithDriveLetter("d:"));
  EXPECT_FALSE(startsWithDriveLetter("1:/x"));
  EXPECT_FALSE(startsWithDriveLetter("/C:"));
  // 0x1f is the last control character before the space (0x20), and the space itself is allowed
  // two lines below.
  EXPECT_TRUE(hasControlCharacter(QString("src/a") + QChar(0x1f) + "b"));
  EXPECT_TRUE(hasControlCharacter("src/\ta"));
  EXPECT_FALSE(hasControlCharacter("src/a b.txt"));
  // The separator is added only when the base does not already end with it. It is passed in and
  // not taken from the platform, so Windows paths can be checked anywhere.
  EXPECT_EQ(joinWithSeparator("/home/me/", "src/a.ts", "/"), "/home/me/src/a.ts");
  EXPECT_EQ(joinWithSeparator("/home/me", "src/a.ts", "/"), "/home/me/src/a.ts");
  EXPECT_EQ(joinWithSeparator("C:\\work", "a.cs", "\\"), "C:\\work\\a.cs");
}

} // namespace
} // namespace corvane
