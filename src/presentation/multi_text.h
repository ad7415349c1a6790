#pragma once
// Every user-visible text that differs by language, in English and Indonesian. The device
// language is read once, when the scene starts; there is no switch while the game runs.
#include <string>
#include <string_view>

#include "platform/behaviour.h"

namespace tolvar {

class MultiText : public BehaviourOf<MultiText> {
 public:
  static constexpr std::string_view kClassName = "MultiText";
  static MultiText* lm;

  ~MultiText() override;
  void Fields(FieldTable& t) override;
  void Awake() override;
  void Start() override;

  // Reads the device language the first time it is called in this scene; later calls keep
  // that answer. Scene start calls it, and so does anything that needs the language before
  // this service has started.
  void ReadSystemLanguage();
  bool isIndonesian() const;

  std::string sl;  // the device language as the platform reports it ("id", "en-US", ...)

  std::string Failed() const;
  std::string Restart() const;
  std::string KeepPlaying() const;
  std::string FreeLives() const;
  std::string BuyLifeLimit() const;
  std::string OutOfLives() const;
  std::string EnterNewName() const;
  std::string TypeNameHere() const;
  std::string Enter() const;
  std::string ChangeName() const;
  std::string Warning() const;
  std::string WarningMsg() const;
  std::string LoseLife() const;
  std::string AreYouSure() const;
  std::string Quit() const;
  std::string QuitQuestion() const;  // the quit prompt's question
  std::string Cancel() const;
  std::string Setting() const;
  std::string On() const;
  std::string Off() const;
  std::string FreeCoin() const;
  std::string MoreOffers() const;
  std::string CoinShop() const;
  std::string Hot() const;
  std::string ThemeClear() const;
  std::string Clear() const;
  std::string TabToPlay() const;
  std::string Daily() const;
  std::string Next() const;
  std::string StageClear() const;
  std::string StarReward() const;
  std::string Claim() const;
  std::string HammerGuide() const;
  std::string ClockGuide() const;
  std::string SwapGuide() const;
  std::string MixGuide() const;
  std::string BuyItem() const;
  std::string NoRecordFound() const;
  std::string Play() const;
  std::string Second() const;  // the unit after a number of seconds: "+10sec"
  std::string Pause() const;
  std::string QuitGame() const;
  std::string PressPause() const;
  std::string DailyReward() const;
  std::string Max() const;
  std::string ConnectFacebook() const;
  std::string Logout() const;
  std::string AlreadyNickChange() const;
  std::string NickLength() const;
  std::string NotEnoughCoin() const;
  std::string PurchaseSuccess() const;
  std::string StarRewardRequire() const;
  std::string StartStr() const;
  std::string Stage() const;
  std::string TutorialStep1Guide() const;

  // The game's own texts beyond that table.
  std::string Music() const;
  std::string Sound() const;
  std::string TutorialEntry() const;  // the settings' way to the tutorials
  std::string MoreGames() const;
  std::string Full() const;  // under the lives when all five are there
  std::string Coin() const;
  std::string Hammer() const;
  std::string Clock() const;
  std::string Swap() const;
  std::string Mix() const;
  std::string Basic() const;  // the first tutorial's title
  std::string Step() const;   // before the running tutorial's number
  std::string TimeUp() const;
  std::string Claimed() const;
  std::string NextRewardIn() const;  // before the time to the next daily reward
  std::string VideoRewardEarned() const;
  std::string NetworkError() const;
  std::string Retry() const;
  std::string Close() const;
  std::string Back() const;
  std::string Update() const;
  std::string NewVersion() const;
  std::string CurrentVersion() const;
  std::string LatestVersion() const;
  std::string Later() const;
  // The desktop's sign-in screen, standing in for Facebook's.
  std::string SignInAs() const;
  std::string Ok() const;
  std::string TypeNameToSignIn() const;  // its OK with a blank name

  // Beyond the original: drags against the proven best.
  std::string DragCount(int drags) const;            // "5 drags"
  std::string DragsLine(int drags, int best) const;  // "5 drags · best 4"
  std::string DragsWithPowerUps(int drags) const;  // "3 drags · power-ups helped"
  // A clear as a text to paste anywhere, with nothing of the board: its name, time, drags
  // against the best (or that power-ups helped), stars and the streak (none when 0).
  struct SharedResult {
    std::string name;  // "Stage 7", "Puzzle of the day 2026-01-05"
    float seconds = 0;
    int drags = 0, best = 0;  // best 0: unknown
    bool powerUpsHelped = false;
    int stars = 0;   // 0 to 3
    int streak = 0;  // days; 0: no line
  };
  std::string ResultToShare(const SharedResult& result) const;
  std::string NextPuzzleIn(int seconds) const;  // "Next puzzle in 05:12:30"
  std::string Menu() const;
  // The solution shown.
  std::string ShowSolution() const;
  std::string Solution() const;
  std::string SolutionStep(int drag, int drags) const;  // "Drag 2 of 5"
  std::string Stop() const;
  // The daily stage.
  std::string DailyStage() const;             // the menu button, the ranking title, the stage title
  std::string DailyStreak(int days) const;    // "Streak: 3 days"; 0: "New every day"
  // A tutorial page not yet open: what comes first ("Finish Basic first").
  std::string FinishFirst(const std::string& lesson) const;
  // The stage maker and shared stages.
  std::string MakeStage() const;
  std::string EnterCode() const;
  std::string MyStage() const;      // the ranking's title of a stage made here
  std::string SharedStage() const;  // ... of one opened from a code
  std::string CodeHint() const;     // the code field's placeholder
  std::string Open() const;
  std::string Check() const;
  std::string Share() const;
  std::string Rows() const;
  std::string Columns() const;
  std::string Floor() const;
  std::string Wall() const;
  std::string Digit() const;
  std::string Portal() const;
  std::string Trick() const;
  std::string NoStages() const;
  std::string PageOf(int page, int pages) const;  // "2 / 3"
  std::string ProvingBest() const;
  std::string ReadyToCheck() const;
  std::string ClearToShare() const;         // Share before the maker cleared the stage
  std::string Shared() const;
  std::string NotCleared() const;           // a kept stage's best line before a clear
  std::string ShareStageText(int drags) const;  // before the code: "Play my Tolvar stage ..."
  // What a draft lacks, why a placement or a code was refused, why a board cannot be played.
  std::string TooFewDigits() const;
  std::string DigitMissing(int digit) const;
  std::string HalfAPair() const;
  std::string RingIsWall() const;
  std::string NoDigitLeft() const;
  std::string PairComplete() const;
  std::string TricksFull() const;
  std::string CodeEmpty() const;
  std::string CodeTooLong() const;
  std::string CodeUnknownLetter() const;
  std::string CodeMistyped() const;
  std::string CodeNotAStage() const;
  std::string CodeBreaksRules() const;
  std::string AlreadySolved() const;
  std::string Unsolvable() const;
  std::string PastBudget() const;

 private:
  std::string Pick(const char* english, const char* indonesian) const;
  bool languageRead_ = false;
};

}  // namespace tolvar
