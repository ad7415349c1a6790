#pragma once
// The whole game scene on a cloud that the test answers by hand, call by call.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "records/build_version.h"
#include "records/entity_json.h"
#include "records/func.h"
#include "records/stages.h"
#include "support/game_harness.h"

namespace tolvar::testing {

struct CloudCall {
  std::string kind;      // "Invoke", "GetItem" or "PutItem"
  std::string function;  // the function of an Invoke; "uid/ctg" of a GetItem
  std::string payload;   // the payload of an Invoke; the item of a PutItem
  CloudDone done;
};

class ManualCloud : public CloudClient {
 public:
  void Invoke(const std::string& function, const std::string& payload, CloudDone done) override {
    pending.push_back({"Invoke", function, payload, std::move(done)});
  }
  void GetItem(const std::string& uid, const std::string& ctg, CloudDone done) override {
    pending.push_back({"GetItem", uid + "/" + ctg, "", std::move(done)});
  }
  void PutItem(const std::string& itemJson, CloudDone done) override {
    pending.push_back({"PutItem", "", itemJson, std::move(done)});
  }
  // Answers the oldest call still open.
  void Reply(bool ok, const std::string& body = "{}") {
    ASSERT_FALSE(pending.empty()) << "no call to answer";
    CloudCall call = std::move(pending.front());
    pending.pop_front();
    call.done(CloudAnswer{ok, ok ? body : "", ok ? "" : "the connection failed"});
  }
  const CloudCall& Next() const { return pending.front(); }
  std::deque<CloudCall> pending;
};

inline std::string ServiceInfoJson(const std::string& version) {
  return ToJson(Entity::ServiceInfo{"admin", "serviceInfo", version});
}

inline Entity::User NewPlayer(const std::string& uid) {
  Entity::User user;
  user.uid = uid, user.ctg = "info", user.nick = "Kim";
  user.ham = user.clk = user.swt = user.mix = 3;
  user.coin = 100, user.life = 5;
  user.hdt = kClockStart;  // the life refill counts from now
  return user;
}

// A board as the backend sends it: preGrade equal to grade.
inline Entity::Stage Board(int levelNum, int grade, const std::string& rank = "") {
  Entity::Stage stage;
  stage.boardName = BoardName(levelNum);
  stage.my.rank = rank;
  stage.my.grade = grade, stage.my.preGrade = grade;
  return stage;
}

class OnlineGame : public GameHarness {
 protected:
  // The game goes before the cloud and the device it was handed.
  ~OnlineGame() override { Close(); }

  // Opens the game on the hand-answered cloud; the scene waits for Start.
  void OpenOnManualCloud(const std::string& deviceId = "device-7") {
    GameOptions options = Options();
    options.deviceId = deviceId;
    Open(options);
    if (HasFatalFailure()) return;
    app_->services().cloud = &cloud_;
  }
  void Start() {
    LoadScene();
    if (HasFatalFailure()) return;
    Frames();
  }
  // Start-up answered step by step to the end: the menu with its profile and stage data.
  void BootToMenu(const Entity::User& user, const Entity::LeaderBoard& board = {}) {
    OpenOnManualCloud(user.uid);
    Start();
    cloud_.Reply(true, ServiceInfoJson(std::string(BUILD_VERSION)));
    cloud_.Reply(true, ToJson(user));
    cloud_.Reply(true, ToJson(board));
  }

  GameObject& Child(GameObject* panel, const std::string& path) {
    EXPECT_NE(panel, nullptr);
    GameObject* found = panel ? panel->Find(path) : nullptr;
    EXPECT_NE(found, nullptr) << path;
    return *found;
  }
  // The button at `path` under the panel, made (with its missing parents) when the scene
  // does not have it yet.
  Button& EnsureButton(GameObject& panel, const std::string& path) {
    GameObject* at = &panel;
    for (size_t begin = 0; begin <= path.size();) {
      const size_t slash = std::min(path.find('/', begin), path.size());
      const std::string name = path.substr(begin, slash - begin);
      GameObject* child = at->Child(name);
      at = child ? child : &at->AddChild(std::make_unique<GameObject>(name));
      begin = slash + 1;
    }
    Button* button = at->Get<Button>();
    return button ? *button : at->Add<Button>();
  }
  std::string TextOf(GameObject* panel, const std::string& path) { return Child(panel, path).Get<TextLabel>()->text; }
  // A press of a dialog button, as the engine runs its actions.
  void Press(GameObject* panel, const std::string& path) {
    Button* button = Child(panel, path).Get<Button>();
    ASSERT_NE(button, nullptr) << path;
    for (auto& action : std::vector<std::function<void()>>(button->listeners)) action();
  }
  std::vector<std::string> SoundsPlayed() { return app_->recordingSound()->played; }

  ManualCloud cloud_;
  HeadlessDevice deviceWithoutIdentifier_{"", "en"};
};

}  // namespace tolvar::testing
