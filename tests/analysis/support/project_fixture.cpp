/*
 * Builds real project folders on disk for tests, using Qt for files, POSIX calls for links and
 * FIFOs, and the git command line for history. The constructor makes the folder a repository, and
 * the path-taking methods resolve against `root_`. The free functions at the end fill a fixture
 * with ready-made projects; of these only writeShopProject commits. Most failures surface as a
 * std::runtime_error, which stops a test before it runs on a half-built project.
 */
#include "project_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::testing {

ProjectFixture::ProjectFixture() {
  if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
  // The temporary folder may itself be reached through a link, so the canonical path is kept for
  // comparing with resolved paths.
  root_ = QFileInfo(dir_.path()).canonicalFilePath();
  git({"init", "-q"});
  git({"config", "user.name", "Fixture Author"});
  git({"config", "user.email", "fixture@example.invalid"});
}

QString ProjectFixture::path(const QString& relative) const { return relative.isEmpty() ? root_ : root_ + u'/' + relative; }

void ProjectFixture::write(const QString& relative, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path(relative)).path());
  QFile file(path(relative));
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) throw std::runtime_error("write failed");
}

void ProjectFixture::mkdir(const QString& relative) { QDir().mkpath(path(relative)); }

// The target is stored as given, so a relative one is resolved from the link's own folder, and it
// need not exist.
void ProjectFixture::link(const QString& relative, const QString& target) {
  QDir().mkpath(QFileInfo(path(relative)).path());
  if (::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path(relative)).constData()) != 0)
    throw std::runtime_error("symlink failed");
}

// Unlike write() and link(), this creates no parent folders; sparse() does not either.
void ProjectFixture::fifo(const QString& relative) {
  if (::mkfifo(QFile::encodeName(path(relative)).constData(), 0600) != 0) throw std::runtime_error("mkfifo failed");
}

// Sets the length without writing data, so a file of several gigabytes takes next to no disk space
// where the file system supports holes.
void ProjectFixture::sparse(const QString& relative, std::int64_t size) {
  QFile file(path(relative));
  if (!file.open(QIODevice::WriteOnly) || !file.resize(size)) throw std::runtime_error("sparse file failed");
}

// Throws when nothing has changed since the last commit, because git then exits with a non-zero
// code.
QString ProjectFixture::commitAll(const QString& message) {
  git({"add", "-A"});
  git({"commit", "-q", "--no-verify", "-m", message});
  return git({"rev-parse", "HEAD"}).trimmed();
}

void ProjectFixture::checkout(const QString& commit) { git({"checkout", "-q", commit}); }

QString ProjectFixture::git(const QStringList& arguments) {
  QProcess process;
  process.setWorkingDirectory(root_);
  process.start(QStringLiteral("git"), arguments);
  // A git that is not installed also ends here, as waitForFinished() returns false for a process
  // that did not start.
  if (!process.waitForFinished(30'000) || process.exitCode() != 0)
    throw std::runtime_error(("git failed: " + process.readAllStandardError()).toStdString());
  return QString::fromUtf8(process.readAllStandardOutput());
}

namespace {

// The 16 extra bytes keep text after the zero: at 8191 it is the 8192nd byte, at 8192 the first
// one beyond 8 KiB.
QByteArray textWithZeroAt(qsizetype at) {
  QByteArray bytes(at + 16, 'a');
  bytes[at] = '\0';
  return bytes;
}

} // namespace

void writeSampleProject(ProjectFixture& f, const QString& outsideTarget) {
  f.write("src/main.ts", "export const a = 1;\nexport const b = 2;\n");
  f.write("src/util/strings.ts", "export function trim(s: string) { return s.trim(); }\n");
  f.write("packages/web/package.json", R"({"name": "web"})");
  f.write("packages/web/index.ts", "console.log('web');\n");
  f.write("packages/api/package.json", R"({"name": "api"})");
  f.write("packages/api/server.ts", "console.log('api');\n");
  f.write("package.json", R"({"name": "root", "workspaces": ["packages/*"]})");
  f.write(".env", "TOKEN=1\n");
  f.write(".env.example", "TOKEN=\n");
  f.write("id_rsa", "-----BEGIN KEY-----\n");
  f.write("id_rsa.pub", "ssh-ed25519 AAAA\n");
  f.write("home/.docker/config.json", R"({"auths": {}})");
  f.write("logo.PNG", "not really an image");
  f.write("zero_at_8191.txt", textWithZeroAt(8'191));
  f.write("zero_at_8192.txt", textWithZeroAt(8'192));
  f.write("limit_exact.txt", QByteArray(131'072, 'x'));
  f.write("limit_over.txt", QByteArray(131'073, 'x'));
  f.sparse("huge.txt", std::int64_t(4) << 30);
  f.write("node_modules/lib/index.js", "module.exports = 1;\n");
  f.write("Build/out.txt", "generated\n");
  f.fifo("pipe");
  f.link("link_to_file", "src/main.ts");
  f.link("link_to_folder", "src");
  f.link("link_into_git", ".git/HEAD");
  f.link("link_outside", outsideTarget);
  f.link("link_dangling", "no/such/file");
}

void writeWorkspaceProject(ProjectFixture& f, int packages) {
  f.write("package.json", R"({"name":"shop","workspaces":["packages/*"]})");
  f.write("README.md", "# Shop\n");
  for (int i = 0; i < packages; ++i) {
    const QString name = i == 0 ? QStringLiteral("storefront") : QStringLiteral("lib-%1").arg(i, 2, 10, QChar(u'0'));
    f.write("packages/" + name + "/package.json", QStringLiteral(R"({"name":"%1"})").arg(name).toUtf8());
    // Package i gets packages - i + 1 files: with 25 packages, storefront has 26 and lib-24 has 2,
    // 350 in all.
    for (int file = 0; file <= packages - i; ++file)
      f.write(QStringLiteral("packages/%1/src/f%2.ts").arg(name).arg(file), "export const x = 1;\n");
  }
}

ShopCommits writeShopProject(ProjectFixture& f) {
  f.write("README.md", "A shop.\n");
  f.write("src/cart.ts", "export const total = 1;\n");
  f.write("src/api.ts", "export const routes = [];\n");
  f.write("src/stock.ts", "export const shelves = 3;\n");
  f.write("src/pay.ts", "export const pay = 1;\n");
  ShopCommits commits;
  commits.first = f.commitAll("A shop");
  f.write("src/pay.ts", "export const pay = 1;\nexport const refund = 2;\n");
  commits.payResized = f.commitAll("Refunds");
  // Checking out an id detaches HEAD, and "src/pay.ts" is back to its single line.
  f.checkout(commits.first);
  return commits;
}

SampleProject::SampleProject() {
  outside.write("target.txt", "outside\n");
  writeSampleProject(project, outside.path("target.txt"));
}

} // namespace corvane::testing
