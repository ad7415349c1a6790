#pragma once
// The game's cloud client in a page, its answers held until the data folder keeps what was
// changed up to the call: the embedded backend writes the database while it answers, and a
// game told a save is done must find it there after the tab is closed at once. An answer
// goes to the game once the batch open at its call is kept, as a failed call when that
// batch is lost, and always in the order the answers came.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/headless_services.h"
#include "platform/web/kept_data_folder.h"

namespace tolvar {

class KeptCloud : public CloudClient {
 public:
  // `post` runs a delivery in a coming frame: reports from the page come between frames.
  KeptCloud(std::unique_ptr<CloudClient> calls, KeptDataFolder& folder, Poster post);

  void Invoke(const std::string& function, const std::string& payload, CloudDone done) override;
  void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) override;
  void PutItem(const std::string& itemJson, CloudDone done) override;

 private:
  struct Held {
    std::uint64_t batch;
    CloudAnswer answer;
    CloudDone done;
    std::optional<std::string> lost;  // why the batch was not kept
  };
  CloudDone Hold(CloudDone done);
  void Heard(const DataFolderReport& report);
  bool Due() const;  // the first held answer may go
  void Deliver();    // in a frame: the held answers in order, up to the first still waiting

  std::unique_ptr<CloudClient> calls_;
  KeptDataFolder& folder_;
  Poster post_;
  std::deque<Held> held_;
};

}  // namespace tolvar
