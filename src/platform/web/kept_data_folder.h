#pragma once
// The data folder as the page keeps it in IndexedDB (web/page.js): the changes made
// meanwhile form a batch, which the page seals at the end of each frame (and when it is
// hidden) and stores as one transaction. It then reports, in order, that every batch up to
// some number is kept, or that they are lost and why; a lost file goes again with the next
// batch. What the game is told after a change waits for that change's batch (KeptCloud).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tolvar {

struct DataFolderReport {
  std::uint64_t through = 0;       // every batch up to this one
  bool kept = false;               // in the browser's storage; otherwise lost
  std::vector<std::string> files;  // lost: the files whose changes were lost
  std::string why;                 // lost: the browser's reason

  // What a write that waited on a lost batch failed with.
  std::string failure() const { return "not kept in the browser's storage: " + why; }
};

class KeptDataFolder {
 public:
  using Listener = std::function<void(const DataFolderReport&)>;

  KeptDataFolder();  // the one the page's reports reach
  ~KeptDataFolder();
  KeptDataFolder(const KeptDataFolder&) = delete;
  KeptDataFolder& operator=(const KeptDataFolder&) = delete;

  // The batch the changes made now go into.
  std::uint64_t openBatch() const { return open_; }
  bool IsKept(std::uint64_t batch) const { return batch <= keptThrough_; }
  // Heard after every report from the page, outside any frame; a listener lives as long as
  // the folder.
  void Listen(Listener listener) { listeners_.push_back(std::move(listener)); }

  // The page's side: it takes the open batch to store, and reports.
  std::uint64_t Seal() { return open_++; }
  void Report(const DataFolderReport& report);

 private:
  std::uint64_t open_ = 1;
  std::uint64_t keptThrough_ = 0;
  std::vector<Listener> listeners_;
};

}  // namespace tolvar
