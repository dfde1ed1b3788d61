/*
 * Turns paths relative to a project root into listings and file contents, and refuses what lies
 * outside the root, sits in an ignored folder, or counts as secret or binary. Refused paths travel
 * as SandboxViolation; resolve and list let it reach the caller, while the readers and checkLink
 * turn it into a short reason string. A read first tries to open the path directly and falls back
 * to resolve, and bytes from both ways pass through checkedOf, which judges the path really
 * opened. Reading does not touch the byte allowance: that moves only through charge and
 * raiseReadAllowance.
 */
#include "analysis/engine/folder/project_sandbox.h"

#include "analysis/engine/folder/project_path.h"
#include "analysis/engine/folder/secret_rules.h"
#include "app/log/errors.h"

#include <QStringBuilder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace corvane {
namespace {

// A missing path has no reason of its own here and falls under "unreadable"; checkLink maps the
// same refusals itself, because there a missing target means "broken_link".
QString skipReasonOf(const SandboxViolation& violation) {
  switch (violation.refusal()) {
    case SandboxRefusal::outsideRoot: return QStringLiteral("outside_root");
    case SandboxRefusal::deniedPath: return QStringLiteral("denied");
    default: return QStringLiteral("unreadable");
  }
}

TextRead refused(QString reason) { return TextRead{std::move(reason), std::nullopt}; }

// One allocation for the joined path: a listing makes one for every entry.
QString childPath(const QString& folder, const QString& name) { return folder.isEmpty() ? name : QString(folder % u'/' % name); }

// A link's own name and its target's name can differ, and either one is enough to refuse. The
// relative path is asked first, so its reason wins when both match.
std::optional<QString> secretOrBinaryOfEither(const QString& relative, const QString& absolute) {
  if (auto reason = secretOrBinaryReason(relative)) return reason;
  return secretOrBinaryReason(absolute);
}

// Code units compared as QString::compare does, eight bytes at a time over a shared prefix: the
// names of a large folder often share a long one.
int compareCodeUnits(std::u16string_view a, std::u16string_view b) {
  const size_t common = std::min(a.size(), b.size());
  size_t i = 0;
  for (; i + 4 <= common; i += 4) {
    std::uint64_t left = 0;
    std::uint64_t right = 0;
    std::memcpy(&left, a.data() + i, sizeof left);
    std::memcpy(&right, b.data() + i, sizeof right);
    // A differing block is not ordered here, since comparing the integers would depend on the
    // machine's byte order. The loop below rescans it from i: for "abcdefgh" and "abcdefxh" the
    // first block matches, the second differs at i = 4, and the scan stops at index 6, where g
    // sorts before x.
    if (left != right) break;
  }
  for (; i < common; ++i)
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  // With an equal shared prefix the shorter text comes first, so "lib" precedes "library".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

ProjectSandbox::ProjectSandbox(std::shared_ptr<const ProjectFileSystem> fileSystem, QString root)
    : fileSystem_(std::move(fileSystem)), root_(std::move(root)), readAllowance_(sandboxLimits().readAllowanceBytes) {}

ResolvedPath ProjectSandbox::resolve(const QString& path) const {
  const QString relative = normaliseProjectPath(path);
  const QStringList segments = relative.split(u'/', Qt::SkipEmptyParts);
  // The path as asked is judged before the file system is touched. This alone is not enough: a
  // link named "docs" may lead into "node_modules", which is why the resolved path is judged again
  // below.
  if (hasIgnoredSegment(segments)) throw ignoredPathViolation(relative);
  QString resolved;
  try {
    resolved = fileSystem_->resolve(joinPath(root_, segments));
  } catch (const FileSystemException&) {
    throw missingPathViolation(relative);
  }
  // The root is accepted by its own comparison, so the two checks below need not care how they
  // treat a path equal to the root.
  const bool isRoot = samePath(resolved, root_);
  if (!isRoot && !isWithinPath(root_, resolved))
    throw SandboxViolation(SandboxRefusal::outsideRoot,
                           QStringLiteral("The path \"") + relative + QStringLiteral("\" points outside the project folder."),
                           relativePathHint());
  if (!isRoot && hasIgnoredSegment(relativePathParts(root_, resolved))) throw ignoredPathViolation(relative);
  const FsKind kind = fileSystem_->kind(resolved);
  if (kind == FsKind::missing) throw missingPathViolation(relative);
  return {relative, resolved, kind};
}

FolderListing ProjectSandbox::list(const QString& path) const {
  const ResolvedPath folder = resolve(path);
  if (folder.kind != FsKind::directory)
    throw SandboxViolation(SandboxRefusal::wrongKind, u'"' + folder.relative + QStringLiteral("\" is a file, not a folder."),
                           QStringLiteral("Use code_read_file for a file."));
  std::vector<DirectoryEntry> found;
  try {
    found = fileSystem_->list(folder.absolute);
  } catch (const FileSystemException&) {
    // The folder was there when resolve looked, but it can vanish or be closed to reading before
    // it is listed.
    throw SandboxViolation(SandboxRefusal::missing, QStringLiteral("The folder \"") + folder.relative + QStringLiteral("\" cannot be read."));
  }
  FolderListing listing;
  listing.entries.reserve(found.size());
  // The rules look at an entry's name and its folder's name, asked once for each entry: the name
  // the model gave the folder (empty at the root) and, when a link led there, its real one.
  const QStringView givenName = QStringView(folder.relative).sliced(folder.relative.lastIndexOf(u'/') + 1);
  // Without a "/" lastIndexOf gives -1, so the slice starts at 0 and keeps the whole text;
  // "src/app" gives 3 and yields "app". Both views point into `folder`, which has to outlive them.
  const QStringView realName = QStringView(folder.absolute).sliced(folder.absolute.lastIndexOf(u'/') + 1);
  const auto secretOrBinary = [&](const QString& name) {
    std::optional<QString> reason = secretOrBinaryReason(givenName, name);
    if (!reason && realName != givenName) reason = secretOrBinaryReason(realName, name);
    return reason;
  };
  for (const DirectoryEntry& entry : found) {
    const QString relative = childPath(folder.relative, entry.name);
    switch (entry.kind) {
      case FsKind::file:
        if (auto reason = secretOrBinary(entry.name))
          listing.skipped.push_back({relative, *reason});
        else
          listing.entries.push_back({entry.name, relative, false, false});
        break;
      case FsKind::directory:
        // A folder refused here lands only in the skipped list, so a walk that follows the entries
        // never descends into it.
        if (isIgnoredFolderName(entry.name))
          listing.skipped.push_back({relative, QStringLiteral("denied")});
        else
          listing.entries.push_back({entry.name, relative, true, false});
        break;
      case FsKind::link: {
        // A link has to be resolved to learn what it leads to. A target that is no file is listed
        // with isFolder and isLink both set, a pair that ProjectWalk neither reports as a file nor
        // enters.
        const LinkCheck link = checkLink(relative);
        if (link.reason)
          listing.skipped.push_back({relative, *link.reason});
        else
          listing.entries.push_back({entry.name, relative, link.leadsToNonFile, true});
        break;
      }
      // Dropped without a skip record, so such an entry shows up in neither list.
      case FsKind::missing: break;
    }
  }
  // Each name lower-cased once, not at every comparison, and the sort moves small keys rather
  // than entries: a folder of 10,000 entries is sorted in about 130,000 comparisons. Code units
  // compare as QString::compare does.
  struct SortKey {
    // The views borrow the characters of `lowered` and of the entries' names, so both must stay
    // untouched until the sort is done; `index` then leads back to the entry.
    bool isFolder;
    std::u16string_view lower;
    std::u16string_view name;
    std::uint32_t index;
  };
  std::vector<QString> lowered;
  lowered.reserve(listing.entries.size());
  std::vector<SortKey> keys;
  keys.reserve(listing.entries.size());
  const auto view = [](const QString& text) { return std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())); };
  for (const ListedEntry& entry : listing.entries) {
    lowered.push_back(entry.name.toLower());
    keys.push_back({entry.isFolder, view(lowered.back()), view(entry.name), std::uint32_t(keys.size())});
  }
  std::sort(keys.begin(), keys.end(), [](const SortKey& a, const SortKey& b) {
    // Folders come first, then lower-cased names. Names that differ only in case, such as
    // "Makefile" and "makefile", are settled by their original code units, so the result does not
    // depend on the order the file system gave.
    if (a.isFolder != b.isFolder) return a.isFolder;
    const int byLower = compareCodeUnits(a.lower, b.lower);
    return byLower != 0 ? byLower < 0 : compareCodeUnits(a.name, b.name) < 0;
  });
  std::vector<ListedEntry> sorted;
  sorted.reserve(keys.size());
  for (const SortKey& key : keys) sorted.push_back(std::move(listing.entries[key.index]));
  listing.entries = std::move(sorted);
  std::sort(listing.skipped.begin(), listing.skipped.end(),
            [](const SkippedEntry& a, const SkippedEntry& b) { return a.path < b.path; });
  return listing;
}

LinkCheck ProjectSandbox::checkLink(const QString& path) const {
  try {
    const ResolvedPath target = resolve(path);
    // No secret or binary test is needed for a target that is no file, because no content is read
    // through it.
    if (target.kind != FsKind::file) return {true, std::nullopt};
    return {false, secretOrBinaryOfEither(path, target.absolute)};
  } catch (const SandboxViolation& violation) {
    switch (violation.refusal()) {
      case SandboxRefusal::outsideRoot: return {false, QStringLiteral("outside_root")};
      case SandboxRefusal::deniedPath: return {false, QStringLiteral("denied")};
      default: return {false, QStringLiteral("broken_link")};
    }
  }
}

std::optional<QString> ProjectSandbox::readCheck(const ResolvedPath& resolved, std::int64_t sizeLimit) const {
  // The name rules come first, so a file refused by name costs no size query.
  if (auto reason = secretOrBinaryOfEither(resolved.relative, resolved.absolute)) return reason;
  try {
    // A file of exactly sizeLimit bytes passes. It may still grow before it is read, so checkedOf
    // measures the bytes again.
    if (fileSystem_->size(resolved.absolute) > sizeLimit) return QStringLiteral("too_large");
  } catch (const FileSystemException&) {
    return QStringLiteral("unreadable");
  }
  return std::nullopt;
}

std::optional<QString> ProjectSandbox::openedFileRefusal(const QString& openedPath) const {
  // The file opened may not be the one resolved: a link or folder swapped in between the two
  // leads elsewhere, so the rules apply again to where the descriptor really points.
  if (!isWithinPath(root_, openedPath)) return QStringLiteral("outside_root");
  // Runs only after the containment test, because the parts relative to the root mean something
  // only for a path below it.
  if (hasIgnoredSegment(relativePathParts(root_, openedPath))) return QStringLiteral("denied");
  return secretOrBinaryReason(openedPath);
}

ByteRead ProjectSandbox::checkedOf(FileBytes read, std::int64_t limit) const {
  if (auto reason = openedFileRefusal(read.openedPath)) return {reason, {}};
  // A read may bring one byte more than the limit, and that byte is what tells a file that is too
  // large from one that fits exactly.
  if (read.bytes.size() > limit) return {QStringLiteral("too_large"), {}};
  if (looksBinary(read.bytes)) return {QStringLiteral("binary"), {}};
  return {std::nullopt, std::move(read.bytes)};
}

// Three outcomes matter to readBytes: no value means the open failed and resolve should be tried,
// a ByteRead is final whether it holds bytes or a reason, and a SandboxViolation ends the read.
std::optional<ByteRead> ProjectSandbox::readUnresolved(const QString& path, std::int64_t limit) const {
  const QString relative = normaliseProjectPath(path);
  const QStringList segments = relative.split(u'/', Qt::SkipEmptyParts);
  if (hasIgnoredSegment(segments)) throw ignoredPathViolation(relative);
  if (auto reason = secretOrBinaryReason(relative)) return ByteRead{reason, {}};
  FileBytes read;
  try {
    read = fileSystem_->readBytes(joinPath(root_, segments), limit);
  } catch (const FileSystemException&) {
    return std::nullopt;
  }
  return checkedOf(std::move(read), limit);
}

// Does not look at file.kind; readBytes makes sure it is a file before calling.
ByteRead ProjectSandbox::readResolved(const ResolvedPath& file, std::int64_t limit) const {
  if (auto reason = readCheck(file, limit)) return {reason, {}};
  try {
    return checkedOf(fileSystem_->readBytes(file.absolute, limit), limit);
  } catch (const FileSystemException&) {
    return {QStringLiteral("unreadable"), {}};
  }
}

ByteRead ProjectSandbox::readBytes(const QString& path, std::int64_t limit) const {
  try {
    // A plain file is opened at once: the checks on the opened file decide all that resolving it
    // first would, in a third of the system calls. A link, or what is no file, takes the long way.
    if (std::optional<ByteRead> plain = readUnresolved(path, limit)) return std::move(*plain);
    // Resolving also finds out why the direct open failed: a missing path throws and becomes
    // "unreadable", a link out of the project becomes "outside_root".
    const ResolvedPath file = resolve(path);
    if (file.kind != FsKind::file) return {QStringLiteral("unreadable"), {}};
    return readResolved(file, limit);
  } catch (const SandboxViolation& violation) {
    return {skipReasonOf(violation), {}};
  }
}

TextRead ProjectSandbox::readText(const QString& path) const {
  ByteRead read = readBytes(path, limits().surveyMaxFileBytes);
  if (read.reason) return refused(std::move(*read.reason));
  // fromUtf8 does not fail on malformed bytes but puts replacement characters in their place. An
  // empty file gives an empty text, not a reason.
  return {std::nullopt, QString::fromUtf8(read.bytes)};
}

void ProjectSandbox::charge(std::int64_t bytes) {
  // Reaching the allowance exactly is permitted: with 4,194,304 allowed and 4,194,000 charged, 304
  // more bytes pass and 305 throw.
  if (bytesCharged_ + bytes > readAllowance_)
    throw SandboxViolation(SandboxRefusal::budgetExhausted, QStringLiteral("This run has read all the project text it may."),
                           QStringLiteral("Answer with what you have already read."));
  bytesCharged_ += bytes;
}

void ProjectSandbox::raiseReadAllowance(int sourceFiles) {
  // Exactly 2,000 source files keep the normal allowance; 2,001 raise it. Taking the maximum means
  // a repeated call can never lower it.
  if (sourceFiles > limits().largeProjectSourceFiles)
    readAllowance_ = std::max(readAllowance_, limits().largeProjectAllowanceBytes);
}

ProjectSandbox openProjectSandbox(const QString& root, std::shared_ptr<const ProjectFileSystem> fileSystem) {
  const auto unreadable = [] { return SandboxViolation(SandboxRefusal::missing, QStringLiteral("The project folder cannot be read.")); };
  QString resolved;
  try {
    resolved = fileSystem->resolve(root);
  } catch (const FileSystemException&) {
    throw unreadable();
  }
  // Tested after resolving, so a link that leads to "/" is caught as well as a plain "/".
  if (resolved == u"/" && !fileSystem->mayServeFileSystemRoot()) throw unreadable();
  if (fileSystem->kind(resolved) != FsKind::directory)
    throw SandboxViolation(SandboxRefusal::wrongKind, QStringLiteral("The project path is not a folder."));
  // The sandbox keeps the resolved root, because resolve and openedFileRefusal compare it with
  // resolved paths; a root still containing a link would not match them.
  return ProjectSandbox(std::move(fileSystem), resolved);
}

} // namespace corvane
