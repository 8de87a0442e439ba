// The changes of the nightly run or the reset to the game directory, made as one step.
//
// Everything the run would change is first staged in the journal folder .qzlotto-journal of the
// game directory: the new text of each file it rewrites (a file copied unchanged, as the day
// files roll, is staged as a second name of it rather than as a copy), the lines it appends, the
// files it deletes, and each bulletin with a copy of the bulletin as it was. No file is held in
// memory whole: copies and joins go piece by piece. Nothing outside the folder changes while the
// run stages. commit() then writes the journal's list of changes (with the size and checksum of
// every staged file) and syncs every staged file, the list and the two folders in one batch:
// once that is on the disk the run has happened (the commit point). The changes are then put in
// place (renames, appends at recorded offsets, deletes, bulletins), synced, and the folder is
// removed.
//
// The game lock is held throughout, and whoever takes the lock next first finishes a committed
// journal or undoes one that was not (recoverJournal), so a door never appends to a directory
// a killed run left half done. Every step of putting a journal in place can be repeated, and
// each can be undone from what the journal kept (a hard link to each replaced or deleted file,
// the old length of each appended one), which is what a failure after the commit point does.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "storage/file_out.h"
#include "storage/journal_folder.h"
#include "storage/journal_recovery.h"
#include "system/runtime_error.h"
#include "system/unique_fd.h"

namespace qz::platform {

class GameLock;

class Journal {
 public:
  using Skipped = std::function<void(const RuntimeError&)>;

  // An empty journal for a run named `run` (as a later recovery names it, for example "nightly
  // run of 12-21-2026 02:30:00"). The caller holds the game lock.
  Journal(const GameLock& held, std::string run);
  // Without a commit, everything staged is dropped: no file has changed.
  ~Journal();
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;

  // The file as the changes staged so far leave it; RuntimeError as readFile gives.
  std::string read(const std::string& name);
  // Whether the file is there as the changes staged so far leave it: false only when it is
  // truly absent; one that cannot be looked at or is not a regular file throws RuntimeError.
  bool exists(const std::string& name);

  // `to` replaced by the file `from` as the changes staged so far leave it, never held whole:
  // an unchanged file is staged as a second name of itself where it will not change in place
  // (the day files roll so, at no cost), any other copied piece by piece. When `from` is not
  // there, "File not found" goes to `skipped`, nothing is staged and the result is false; one
  // that is there but cannot be opened or read throws RuntimeError naming it (a copy without it
  // would be wrong), and the journal must then be dropped.
  bool copy(const std::string& from, const std::string& to, const Skipped& skipped);
  // `to` replaced by the text of each source (up to its first Ctrl-Z) joined in order, piece by
  // piece. A source that is not there is passed over, "File not found" given to `skipped`; when
  // none is, `to` is not touched and the result is false. Other failures as for copy().
  bool join(const std::vector<std::string>& from, const std::string& to, const Skipped& skipped);

  // The file replaced whole. Its folder and, when it exists, the file must be writable.
  void replace(const std::string& name, std::string_view bytes);
  // The same, written in pieces: the writer holds until the next change to this file.
  FileOut& rewrite(const std::string& name);
  // Lines appended as appendLines does it (on a line of their own, before a final Ctrl-Z). All
  // appends to one file go through one staged file.
  void append(const std::string& name, std::string_view lines);
  FileOut& appender(const std::string& name);
  // The file deleted; nothing when there is none.
  void remove(const std::string& name);
  // No more is written to the file's staged text: its buffers go now rather than at the commit.
  void finish(const std::string& name);

  // A bulletin at `path`, replaced whole. A symbolic link is followed and its target replaced; a
  // bulletin whose folder the account cannot write is rewritten in place. Yields the reason when
  // the bulletin is refused (not a regular file, cannot be written): it is then skipped.
  std::string replaceBulletin(const std::string& path, std::string_view bytes);

  // Makes every staged change, as one step. A failure before or after the commit point leaves
  // every file as it was and throws RuntimeError naming the file. A bulletin that could not be
  // written does not stop the rest: the bulletins refused or failed are given back, each as
  // "path (reason)".
  std::vector<std::string> commit();
  // After a commit: the journal's folder that could not be removed, as "folder (reason)"; empty
  // when it is gone. The run is complete either way; the next holder of the lock removes it.
  const std::string& leftOver() const { return leftOver_; }

 private:
  struct Change;
  class Source;

  Source sourceOf(const std::string& name);
  static bool linkable(const Source& source, const Change& change);
  // The source, or nothing (said to `skipped`) when it is not there.
  std::optional<Source> sourceIfThere(const std::string& name, const Skipped& skipped);
  Change& changeFor(const std::string& name);
  void materialise(Change& change);
  void materialiseShared();
  Change& stage(Change& change, int kind);
  void keepOld(Change& change);
  static void finishChange(Change& change);
  void finishStaging();
  UniqueFd newFile(const std::string& suffix, mode_t mode, const std::string& name);

  std::string run_;
  std::vector<std::unique_ptr<Change>> changes_;  // in the order first staged
  std::map<std::string, Change*> byPath_;
  std::vector<UniqueFd> copies_;  // staged copies of old files, open until they are synced
  std::vector<std::string> refused_;
  std::string leftOver_;
  bool committed_ = false;
  int next_ = 0;
};

}  // namespace qz::platform
