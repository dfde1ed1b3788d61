#pragma once

namespace corvane {

class ClipboardService;
class LocalFileOpener;

// What the evidence rows use of the desktop: the opener that shows a file, and the clipboard that
// takes its path when nothing could.
struct EvidenceServices {
  LocalFileOpener& opener;
  ClipboardService& clipboard;
};

} // namespace corvane
