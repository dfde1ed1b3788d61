#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>

namespace corvane::testing {

// A project folder in a temporary git repository with a local author, so commits never depend on
// the machine's git configuration. Paths are relative to the folder.
class ProjectFixture {
 public:
  ProjectFixture();

  // The folder's real path (links resolved), as a sandbox opened on it reports it.
  const QString& root() const { return root_; }
  QString path(const QString& relative) const;

  void write(const QString& relative, const QByteArray& bytes);
  void mkdir(const QString& relative);
  void link(const QString& relative, const QString& target);
  void fifo(const QString& relative);
  void sparse(const QString& relative, std::int64_t size);
  // The id of the new commit.
  QString commitAll(const QString& message);
  // The folder as that commit has it; only the files that differ are written again.
  void checkout(const QString& commit);

 private:
  QString git(const QStringList& arguments);

  QTemporaryDir dir_;
  QString root_;
};

// The project of the survey and sandbox tests: sources, two packages, secrets and their harmless
// twins, binaries by name and by content, files at the size limits, tooling folders, a FIFO and
// links inside, into .git, outside (to outsideTarget) and dangling.
void writeSampleProject(ProjectFixture& fixture, const QString& outsideTarget);

// A workspace of `packages` npm packages under packages/ beside a README, largest first: the
// first, "storefront", holds packages + 1 source files, each next one a file fewer ("lib-01",
// "lib-02", …). Not committed.
void writeWorkspaceProject(ProjectFixture& fixture, int packages);

// The shop the run tests analyse, in two commits: the first, where the fixture is left, and a
// second where "src/pay.ts", cited by one module alone, has grown. The other files never change.
struct ShopCommits {
  QString first;
  QString payResized;
};
ShopCommits writeShopProject(ProjectFixture& fixture);

// The sample project with the folder its outward link leads into.
struct SampleProject {
  SampleProject();
  ProjectFixture outside;
  ProjectFixture project;
};

} // namespace corvane::testing
