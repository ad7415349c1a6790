// Sign-in: the authority's tokens and their verification, and the Facebook and Google
// flows through the whole game on the embedded backend, across restarts.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/game_app.h"
#include "app/sign_in_authority.h"
#include "game/game_manager.h"
#include "presentation/message_handler.h"
#include "support/game_harness.h"

namespace tolvar::testing {
namespace {

namespace fs = std::filesystem;

// ---- the authority ----

class SignInTokens : public ::testing::Test {
 protected:
  // The authority's lambda reads this variable at each call, so a test moves time by assigning to
  // it. It is declared before authority_ because members are initialised in that order, and the
  // clock must hold a value before anything can ask it.
  std::int64_t now_ = 1767225600;
  // A fixed secret given as bytes, so these tests need no key file. The array has 32 elements;
  // those not listed are zero.
  SignInAuthority authority_{std::array<unsigned char, 32>{1, 2, 3}, [this] { return now_; }};
};

TEST_F(SignInTokens, AnIssuedTokenProvesItsAccountUntilItExpires) {
  // The id itself contains a dot, the character that also separates the parts of a token, so the
  // account cannot be read as whatever stands before the first dot.
  const std::string token = authority_.IssueToken("facebook:ana.maria");
  EXPECT_EQ(authority_.Verify(token), "facebook:ana.maria");
  // The last second is included: a token issued at t still verifies at t + TOKEN_LIFETIME_SECONDS
  // and is refused one second later.
  now_ += SignInAuthority::TOKEN_LIFETIME_SECONDS;
  EXPECT_EQ(authority_.Verify(token), "facebook:ana.maria");
  now_ += 1;
  EXPECT_EQ(authority_.Verify(token), std::nullopt) << "expired";
}

TEST_F(SignInTokens, ForgedOrAlteredTokensProveNothing) {
  const std::string token = authority_.IssueToken("facebook:ana");
  // A token reads account.expiry.mac, and macAt is the index of the first mac character. The
  // account used here has no dot of its own, so the first dot ends the account and the last one
  // precedes the mac.
  const size_t macAt = token.rfind('.') + 1;
  // Takes the text between the two dots. For "facebook:ana.1767.ab" the dots are at 12 and 17, so
  // macAt is 18 and the length is 18 - 1 - 12 - 1 = 4, which gives "1767".
  const std::string expiry = token.substr(token.find('.') + 1, macAt - 1 - token.find('.') - 1);
  std::string flippedMac = token;
  // The replacement has to differ from what is there, or the token would stay valid: an 'a'
  // becomes 'b', and any other character becomes 'a'.
  flippedMac[macAt] = flippedMac[macAt] == 'a' ? 'b' : 'a';
  const SignInAuthority otherFolder{std::array<unsigned char, 32>{9}, [this] { return now_; }};
  // Each entry breaks one thing about a token: its parts, the account, the expiry, the mac or the
  // secret behind it. Where the expiry is moved, substr(macAt - 1) keeps the dot in front of the
  // mac, so the shape stays right and the mac has to give it away. The later entries cut the mac
  // to ten characters, leave parts empty or make the expiry negative; they must come back as
  // nullopt too, not as an exception from parsing.
  const std::string forged[] = {
      "facebook:ana",                                       // a bare id, as the old game sent it
      "facebook:bob." + token.substr(token.find('.') + 1),  // another account under ana's mac
      "facebook:ana." + std::to_string(std::stoll(expiry) + 3600) + token.substr(macAt - 1),  // expiry moved
      flippedMac,
      otherFolder.IssueToken("facebook:ana"),  // another secret
      token.substr(0, macAt) + token.substr(macAt, 10),
      "", ".", "..", "facebook:ana..", "." + expiry + "." + token.substr(macAt),
      "facebook:ana.-5." + token.substr(macAt),
  };
  for (const std::string& f : forged) EXPECT_EQ(authority_.Verify(f), std::nullopt) << f;
}

class SignInSecret : public ::testing::Test {
 protected:
  ~SignInSecret() override { fs::remove_all(folder_); }
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const fs::path folder_ = fs::temp_directory_path() / ("tolvar-sign-in-secret-" + std::to_string(::getpid()));
};

TEST_F(SignInSecret, IsMadeOnceOwnerOnlyAndKeptAcrossStarts) {
  fs::create_directories(folder_);
  auto clock = [] { return std::int64_t{1767225600}; };
  // The first authority on an empty folder makes the secret and writes it to sign-in.key. This one
  // is a temporary that is gone after the statement, so the later check can succeed only through
  // the file.
  const std::string token = SignInAuthority(folder_, clock).IssueToken("facebook:ana");
  struct stat info {};
  ASSERT_EQ(::stat((folder_ / "sign-in.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(SignInAuthority(folder_, clock).Verify(token), "facebook:ana") << "the next start knows the secret";

  // fs::permissions replaces the whole mode by default, so the file is now 0444. Opening the
  // authority again has to bring it back to 0600.
  fs::permissions(folder_ / "sign-in.key", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  SignInAuthority reopened(folder_, clock);
  ASSERT_EQ(::stat((folder_ / "sign-in.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a loosened file is tightened again";

  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // constructor below finds the five bytes on disk.
  std::ofstream(folder_ / "sign-in.key", std::ios::trunc) << "short";
  // A new secret would make all tokens issued under the old one worthless, so the constructor must
  // throw, and its message must name the file to look at.
  try {
    SignInAuthority broken(folder_, clock);
    FAIL() << "a file that holds no secret is not replaced silently";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("sign-in.key"), std::string::npos) << e.what();
  }
}

// ---- the flows, on the embedded backend ----

class SignInFlow : public GameHarness {
 protected:
  // One launch of the game on this device, run until the menu is up.
  void Launch(const std::string& deviceId, bool interactive = false, const std::string& lang = "en") {
    GameOptions options = Options();
    options.deviceId = deviceId;
    options.interactive = interactive;
    options.lang = lang;
    OpenAndLoad(options);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(RunUntilMenu());
  }
  std::string Message() { return MessageHandler::_instance ? MessageHandler::_instance->prevText : ""; }
  // A player who signed in with Facebook on device A and changed the nickname there.
  void SignInOnFirstDevice() {
    Launch("device-a");
    gm().OnSettingUi();
    gm().OpenNameChanger();
    gm().nameChangeUi->Find("GameObject/Panel/InputField")->Get<InputField>()->text = "Anna";
    gm().ChangeNick();
    EXPECT_TRUE(RunUntil([&] { return !gm().nameChangeUi->activeSelf(); }));
    ASSERT_EQ(gm().user.nick, "Anna");
    gm().FaceBookLogin();
    EXPECT_TRUE(RunUntil([&] { return settings().GetString("facebookUid", "") == "facebook:player"; }));
    Frames(10);
    // A new phone: the old one's settings do not come along.
    for (const char* key : {"uid", "facebookUid", "googleUid", "leaderBoard"}) settings().DeleteKey(key);
  }
};

TEST_F(SignInFlow, ASecondDeviceAdoptsTheLinkedAccountAndKeepsItAfterARestart) {
  SignInOnFirstDevice();

  Launch("device-b");
  // With no stored uid, the device's identifier becomes the uid.
  EXPECT_EQ(gm().uid, "device-b");
  gm().FaceBookLogin();
  // The Facebook account is already linked to device-a, so signing in switches this device to that
  // uid instead of linking device-b.
  EXPECT_TRUE(RunUntil([&] { return gm().uid == "device-a"; }));
  EXPECT_EQ(settings().GetString("uid", ""), "device-a");
  EXPECT_EQ(gm().user.uid, "device-a");
  EXPECT_EQ(gm().user.nick, "Anna");
  EXPECT_EQ(app_->cloud().functions.back(), "tolvar-leaderboard") << "the adopted account's stage data follow";
  EXPECT_EQ(gm().facebookLoginLabel->Get<TextLabel>()->text, "Logout");

  // The device identifier is still device-b; what brings Anna back is the uid stored by the
  // sign-in.
  Launch("device-b");
  EXPECT_EQ(gm().uid, "device-a") << "the restart asks for the adopted account";
  EXPECT_EQ(gm().user.uid, "device-a");
  EXPECT_EQ(gm().user.nick, "Anna");
}

// The adopted account's lives refill from the sign-in on, not only after the next launch.
TEST_F(SignInFlow, AnAdoptedAccountWithFewerLivesRefillsFromTheSignIn) {
  SignInOnFirstDevice();
  gm().user.life = 2;
  // The refill is counted from hdt, so setting it to now makes the next life due one full
  // LIFE_REWARD_TIME later.
  gm().user.hdt = gm().GetUnixTime();
  gm().SaveUserInfo(0);
  // Lets the save reach the backend before the next launch, which reads the profile from there.
  Frames(5);

  Launch("device-b");
  // Device-b's own profile is full, so the refill seen below must have begun with the adopted
  // account's two lives.
  ASSERT_EQ(gm().user.life, GameManager::MAX_LIFE);
  gm().FaceBookLogin();
  ASSERT_TRUE(RunUntil([&] { return gm().uid == "device-a"; }));
  EXPECT_EQ(gm().user.life, 2);
  // One reward period brings exactly one life, 2 to 3; the frames after it let the game notice
  // that the clock has moved.
  app_->manualClock()->Advance(GameManager::LIFE_REWARD_TIME);
  Seconds(1.5f);
  EXPECT_EQ(gm().user.life, 3);
}

// An older install kept the bare Facebook id, which proves nothing: the backend refuses it,
// so the game drops it, starts on the device's own profile, and the player may sign in again.
TEST_F(SignInFlow, ABareFacebookIdFromAnOlderInstallIsDroppedAndTheDevicesOwnProfileLoads) {
  GameOptions options = Options();
  options.deviceId = "device-a";
  // Opening and loading are separate steps here, so that the old key can be planted before
  // start-up reads the settings.
  Open(options);
  ASSERT_FALSE(HasFatalFailure());
  settings().SetString("facebookId", "1234567890");
  LoadScene();
  ASSERT_TRUE(RunUntilMenu());
  EXPECT_FALSE(settings().HasKey("facebookId"));
  EXPECT_EQ(gm().user.uid, "device-a");
  EXPECT_FALSE(gm().networkErrorUi->activeSelf());

  gm().FaceBookLogin();
  EXPECT_TRUE(RunUntil([&] { return settings().GetString("facebookUid", "") == "facebook:player"; }));
  EXPECT_EQ(gm().user.uid, "device-a");
}

TEST_F(SignInFlow, SigningOutClearsOnlyTheFacebookIdAndKeepsTheAccount) {
  SignInOnFirstDevice();
  Launch("device-b");
  gm().FaceBookLogin();
  EXPECT_TRUE(RunUntil([&] { return gm().uid == "device-a"; }));
  Frames(5);
  // Kept for comparison, since signing out must leave the stored stage data byte for byte as it
  // was.
  const std::string board = settings().GetString("leaderBoard", "");

  // The same call signs out when the player is already signed in.
  gm().FaceBookLogin();
  // The fallback "x" tells an emptied key from a missing one: a deleted key would return "x" here.
  EXPECT_EQ(settings().GetString("facebookUid", "x"), "");
  EXPECT_EQ(settings().GetString("uid", ""), "device-a");
  EXPECT_EQ(settings().GetString("leaderBoard", ""), board);
  EXPECT_EQ(gm().user.uid, "device-a");
  EXPECT_FALSE(app_->facebook().isLoggedIn());
  EXPECT_EQ(gm().facebookLoginLabel->Get<TextLabel>()->text, "Connect with Facebook");

  Launch("device-b");
  EXPECT_EQ(gm().uid, "device-a");
}

TEST_F(SignInFlow, AForgedProofIsRefusedAndThePlayerKeepsTheirOwnAccount) {
  SignInOnFirstDevice();
  Launch("device-b");
  // Someone who knows the other player's Facebook id, but holds no proof of signing in.
  app_->facebook().issueToken = [](const std::string& account) { return account + ".99999999999.00"; };
  // The made-up token has three parts and an expiry far in the future, so the mac "00" is what it
  // must be refused for.
  gm().FaceBookLogin();
  EXPECT_TRUE(RunUntil([&] { return Message() == "Data load error. Please restart"; }));
  EXPECT_EQ(gm().uid, "device-b");
  EXPECT_EQ(gm().user.uid, "device-b");
  // No uid was adopted, so the next start would still go by the device identifier.
  EXPECT_EQ(settings().GetString("uid", ""), "");
  EXPECT_EQ(settings().GetString("facebookUid", ""), "facebook:player") << "as the failure table has it";
}

TEST_F(SignInFlow, ACancelledOrFailedLoginChangesNothing) {
  Launch("device-a");
  for (bool cancelled : {true, false}) {
    app_->facebook().nextCancelled = cancelled;
    app_->facebook().nextError = cancelled ? "" : "no network";
    // Counted before the login, to show that a login without a result sends nothing to the
    // backend.
    const size_t calls = app_->cloud().functions.size();
    gm().FaceBookLogin();
    Frames(5);
    EXPECT_EQ(settings().GetString("facebookUid", ""), "");
    EXPECT_EQ(app_->cloud().functions.size(), calls);
    const auto& lines = app_->log().lines;
    // rfind with position 0 matches only at the start of the line, so the rest of the line may
    // vary.
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) { return l.rfind("User cancelled login", 0) == 0; }),
              lines.end());
  }
}

TEST_F(SignInFlow, TheFacebookScreenHoldsTheGameStill) {
  Launch("device-a");
  gm().InitCallback();
  EXPECT_EQ(app_->log().lines.back(), "facebook: app activated");
  // The argument says whether the game is shown: false stops time, true lets it run again.
  gm().OnHideGame(false);
  EXPECT_EQ(app_->scene().time.timeScale, 0.f);
  gm().OnHideGame(true);
  EXPECT_EQ(app_->scene().time.timeScale, 1.f);
}

TEST_F(SignInFlow, TheDesktopScreenSignsInByNameAndHoldsTheGameMeanwhile) {
  Launch("device-a", true);
  GameObject* screen = app_->scene().root().Find("SignInScreen");
  ASSERT_NE(screen, nullptr);
  auto press = [&](const char* path) {
    for (auto& action : std::vector<std::function<void()>>(screen->Find(path)->Get<Button>()->listeners)) action();
  };
  InputField& name = *screen->Find("Panel/Name")->Get<InputField>();

  gm().FaceBookLogin();
  EXPECT_TRUE(screen->activeSelf());
  EXPECT_EQ(app_->scene().time.timeScale, 0.f);
  press("Panel/Cancel");
  Frames(3);
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_EQ(app_->scene().time.timeScale, 1.f);
  EXPECT_EQ(settings().GetString("facebookUid", ""), "");

  gm().FaceBookLogin();
  GameObject& hint = *screen->Find("Panel/Hint");
  EXPECT_FALSE(hint.activeSelf());
  name.text = "   ";
  press("Panel/Ok");
  EXPECT_TRUE(screen->activeSelf()) << "a blank name is no answer";
  EXPECT_TRUE(hint.activeSelf()) << "and the screen says so";
  EXPECT_EQ(hint.Get<TextLabel>()->text, "Type a name to sign in as");
  // The player taps the field and types: the hint has been read and goes.
  const Rect field = app_->scene().ScreenRectOf(name.gameObject());
  const Vec2 centre{field.x + field.w / 2, field.y + field.h / 2};
  InputFrame tap;
  tap.pointer = {{PointerPhase::Down, centre}, {PointerPhase::Up, centre}};
  app_->Frame(GameDriver::kFrameSeconds, tap);
  EXPECT_TRUE(hint.activeSelf()) << "a tap alone changes nothing";
  InputFrame typing;
  typing.text = "A";
  app_->Frame(GameDriver::kFrameSeconds, typing);
  EXPECT_EQ(name.text, "   A");
  EXPECT_FALSE(hint.activeSelf());
  name.text = " Ana ";
  press("Panel/Ok");
  EXPECT_TRUE(RunUntil([&] { return settings().GetString("uid", "") == "device-a"; }));
  EXPECT_EQ(settings().GetString("facebookUid", ""), "local:ana");

  // Another computer, the same name: the same account.
  for (const char* key : {"uid", "facebookUid"}) settings().DeleteKey(key);
  Launch("device-b", true);
  screen = app_->scene().root().Find("SignInScreen");
  gm().FaceBookLogin();
  screen->Find("Panel/Name")->Get<InputField>()->text = "ANA";
  for (auto& action : std::vector<std::function<void()>>(screen->Find("Panel/Ok")->Get<Button>()->listeners)) action();
  EXPECT_TRUE(RunUntil([&] { return gm().uid == "device-a"; }));
}

// The screen is the game's own: it speaks the game's language, its hint too.
TEST_F(SignInFlow, TheDesktopScreenSpeaksTheGamesLanguage) {
  struct Words {
    const char *lang, *title, *cancel, *ok, *hint;
  };
  for (const Words& words : {Words{"en", "Sign in as", "Cancel", "OK", "Type a name to sign in as"},
                             Words{"id", "Masuk sebagai", "Batal", "Oke", "Ketik nama untuk masuk"}}) {
    SCOPED_TRACE(words.lang);
    Launch("device-a", true, words.lang);
    GameObject* screen = app_->scene().root().Find("SignInScreen");
    ASSERT_NE(screen, nullptr);
    gm().FaceBookLogin();
    screen->Find("Panel/Name")->Get<InputField>()->text = "";
    for (auto& action : std::vector<std::function<void()>>(screen->Find("Panel/Ok")->Get<Button>()->listeners)) action();
    ASSERT_TRUE(screen->Find("Panel/Hint")->activeSelf());
    const std::pair<const char*, const char*> labels[] = {
        {"Panel/Title", words.title}, {"Panel/Cancel/Text", words.cancel}, {"Panel/Ok/Text", words.ok}, {"Panel/Hint", words.hint}};
    for (const auto& [path, text] : labels) EXPECT_EQ(screen->Find(path)->Get<TextLabel>()->text, text) << path;
    CloseAndForget();
  }
}

// The screen stands for the platform's own sign-in, on top of Settings: the back key
// cancels it alone, and the next press closes Settings.
TEST_F(SignInFlow, TheBackKeyCancelsTheDesktopScreenAndLeavesSettingsOpen) {
  Launch("device-a", true);
  GameObject* screen = app_->scene().root().Find("SignInScreen");
  ASSERT_NE(screen, nullptr);
  InputFrame back;
  back.backKeyDown = true;
  gm().OnSettingUi();
  gm().FaceBookLogin();
  ASSERT_TRUE(screen->activeSelf());
  // The press lasts for this one frame; the frames after it run without the key, so one press
  // cannot also close Settings.
  app_->Frame(GameDriver::kFrameSeconds, back);
  Frames(3);
  EXPECT_FALSE(screen->activeSelf());
  EXPECT_EQ(app_->scene().time.timeScale, 1.f);
  EXPECT_TRUE(gm().settingUi->activeSelf());
  EXPECT_EQ(settings().GetString("facebookUid", ""), "");
  app_->Frame(GameDriver::kFrameSeconds, back);
  EXPECT_FALSE(gm().settingUi->activeSelf());
}

TEST_F(SignInFlow, OnTheDesktopANotificationDueWhileAwayIsReportedAtTheNextStart) {
  Launch("device-a", true);
  // The pause stands for the player leaving the game, which is when the notification is scheduled.
  app_->scene().BroadcastApplicationPause(true);
  GameOptions options = Options();
  options.deviceId = "device-a";
  // Five days, or 432000 seconds, after the first launch, by which time the notification is due.
  options.clockStart = kClockStart + 5 * 24 * 3600;
  options.interactive = true;
  // The scene is not loaded, so the report has to come from opening the app alone.
  Open(options);
  const auto& lines = app_->log().lines;
  EXPECT_NE(std::find(lines.begin(), lines.end(), "notification: Rank change - Check out my changed rank"), lines.end());
}

}  // namespace
}  // namespace tolvar::testing
