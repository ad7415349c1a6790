#include "presentation/multi_text.h"

#include <cctype>
#include <cstdio>

#include "platform/scene.h"
#include "records/func.h"

namespace tolvar {

MultiText* MultiText::lm = nullptr;

MultiText::~MultiText() {
  // If another MultiText has awakened in the meantime, lm points to that one and has to stay.
  if (lm == this) lm = nullptr;
}

// Whatever value sl is given through the table, ReadSystemLanguage later replaces it with the
// device's.
void MultiText::Fields(FieldTable& t) { t("sl", sl); }

void MultiText::Awake() { lm = this; }

void MultiText::Start() { ReadSystemLanguage(); }

void MultiText::ReadSystemLanguage() {
  // Start and SetMultiLanguageLabel both come here, in either order. The first call reads the
  // device and later ones return at once, so a language changed while this object lives is not
  // picked up.
  if (languageRead_) return;
  languageRead_ = true;
  sl = scene().services().device->SystemLanguage();
}

bool MultiText::isIndonesian() const {
  // Only the language part counts ("id-ID", "id_ID"); older Android systems report
  // Indonesian as "in".
  std::string language;
  // Copies letters in lower case up to the first separator: "ID_id" gives "id" and counts as
  // Indonesian, while "en-ID" gives "en" and does not, whatever its region.
  for (char ch : sl) {
    if (ch == '-' || ch == '_') break;
    // std::tolower is undefined for negative values other than EOF, and a plain char may be
    // negative, hence the cast.
    language += char(std::tolower(static_cast<unsigned char>(ch)));
  }
  return language == "id" || language == "in";
}

// English comes first and Indonesian second in every call. Both must be non-null, since a
// std::string is built from the chosen one. Any language other than Indonesian falls back to
// English.
std::string MultiText::Pick(const char* english, const char* indonesian) const {
  return isIndonesian() ? indonesian : english;
}

std::string MultiText::Failed() const { return Pick("Failed", "Gagal"); }
std::string MultiText::Restart() const { return Pick("Restart", "Mulai Ulang"); }
std::string MultiText::KeepPlaying() const { return Pick("Keep Playing", "Lanjutkan Bermain"); }
std::string MultiText::FreeLives() const { return Pick("Free Lives", "Nyawa Gratis"); }
std::string MultiText::BuyLifeLimit() const { return Pick("Buy Life to max limit", "Beli Nyawa hingga batas maksimal"); }
std::string MultiText::OutOfLives() const { return Pick("Out of Lives", "Nyawa Habis"); }
std::string MultiText::EnterNewName() const { return Pick("Enter new name", "Masukkan nama baru"); }
std::string MultiText::TypeNameHere() const { return Pick("Type your name here!", "Ketik namamu di sini!"); }
std::string MultiText::Enter() const { return Pick("Enter", "Memasukkan"); }
// Shown both as the title of the name panel and on the settings button that bears the same words,
// so a new wording changes both.
std::string MultiText::ChangeName() const { return Pick("Change Name", "Ubah Nama"); }
std::string MultiText::Warning() const { return Pick("WARNING!", "PERINGATAN!"); }
std::string MultiText::WarningMsg() const {
  return Pick("You can only change your name ONCE!", "Kamu hanya bisa mengganti nama SATU KALI");
}
std::string MultiText::LoseLife() const { return Pick("You will lose 1 life !", "Kamu akan kehilangan 1 nyawa!"); }
std::string MultiText::AreYouSure() const { return Pick("Are you sure?", "Kamu yakin?"); }
std::string MultiText::Quit() const { return Pick("Quit", "Keluar?"); }
std::string MultiText::QuitQuestion() const { return Pick("Quit the game?", "Keluar dari game?"); }
std::string MultiText::Cancel() const { return Pick("Cancel", "Batal"); }
std::string MultiText::Setting() const { return Pick("Setting", "Pengaturan"); }
std::string MultiText::On() const { return Pick("ON", "HIDUP"); }
std::string MultiText::Off() const { return Pick("OFF", "MATI"); }
std::string MultiText::FreeCoin() const { return Pick("Free Coin", "Coin Gratis"); }
std::string MultiText::MoreOffers() const { return Pick("More Offers", "Penawaran Lainnya"); }
std::string MultiText::CoinShop() const { return Pick("Coin Shop", "Toko Coin"); }
std::string MultiText::Hot() const { return Pick("Hot", "Terbaru"); }
std::string MultiText::ThemeClear() const { return Pick("Theme Clear", "Tema Selesai"); }
std::string MultiText::Clear() const { return Pick("Clear", "Selesaikan"); }
std::string MultiText::TabToPlay() const { return Pick("Tap to play", "Ketuk untuk bermain"); }
std::string MultiText::Daily() const { return Pick("Daily", "Harian"); }
std::string MultiText::Next() const { return Pick("Next", "Berikutnya"); }
std::string MultiText::StageClear() const { return Pick("Stage Clear", "Tahap Selesai"); }
std::string MultiText::StarReward() const { return Pick("Star reward", "Hadiah bintang"); }
// Shared by the star reward and the daily reward buttons.
std::string MultiText::Claim() const { return Pick("CLAIM", "AMBIL"); }
std::string MultiText::HammerGuide() const { return Pick("Click on a tile to destroy", "Klik petak untuk menghancurkan"); }
// The 30% is written out in both texts and not taken from a constant, so a change to that rule has
// to be repeated here.
std::string MultiText::ClockGuide() const { return Pick("Rewind 30% of the elapsed time", "Mundurkan 30% waktu terlewat"); }
std::string MultiText::SwapGuide() const {
  return Pick("Choose 2 blocks to swap their positions", "Pilih 2 blok untuk ditukar posisi");
}
std::string MultiText::MixGuide() const { return Pick("Shuffles all Gems", "Acak semua Permata"); }
std::string MultiText::BuyItem() const { return Pick("Buy Item", "Beli Item"); }
std::string MultiText::NoRecordFound() const { return Pick("No record found", "Rekor tidak ditemukan"); }
// Stands alone on the ranking screen's start button and also opens the "+20" caption, so it
// carries no trailing space.
std::string MultiText::Play() const { return Pick("Play", "Bermain"); }
// Every caller puts a number of seconds before it, so the Indonesian is "detik" (seconds).
std::string MultiText::Second() const { return Pick("sec", "detik"); }
std::string MultiText::Pause() const { return Pick("Pause", "Jeda"); }
std::string MultiText::QuitGame() const { return Pick("Quit Game", "Keluar Game"); }
std::string MultiText::PressPause() const { return Pick("You pressed the Pause button!", "Kamu menekan tombol Jeda!"); }
std::string MultiText::DailyReward() const { return Pick("Daily Reward", "Reward Harian"); }
std::string MultiText::Max() const { return Pick("MAX", "MAKS"); }
std::string MultiText::ConnectFacebook() const { return Pick("Connect with Facebook", "Hubungkan dengan Facebook"); }
std::string MultiText::Logout() const { return Pick("Logout", "keluar"); }
std::string MultiText::AlreadyNickChange() const {
  return Pick("You have already changed your name", "Kamu sudah mengganti nama");
}
std::string MultiText::NickLength() const {
  // The limits 4 and 12 are literal text in both languages and have to be kept in step with the
  // name check by hand.
  return Pick("Names should be 4 to 12 characters long", "Nama terdiri dari 4 sampai 12 karakter");
}
std::string MultiText::NotEnoughCoin() const { return Pick("You don't have enough coins", "Kamu tidak memiliki cukup coin"); }
std::string MultiText::PurchaseSuccess() const { return Pick("Purchase successful", "Pembelian berhasil"); }
std::string MultiText::StarRewardRequire() const {
  // The 20 is literal text here too, in both languages.
  return Pick("Collect 20 Stars to open", "Kumpulkan 20 Bintang untuk membuka");
}
std::string MultiText::StartStr() const { return Pick("Start", "Mulai"); }
std::string MultiText::Stage() const { return Pick("Stage", "tahap"); }
std::string MultiText::TutorialStep1Guide() const { return Pick("Arrange the blocks in order", "Atur blok secara berurutan."); }

std::string MultiText::Music() const { return Pick("Music", "Musik"); }
std::string MultiText::Sound() const { return Pick("Sound", "Suara"); }
std::string MultiText::TutorialEntry() const { return Pick("Tutorial", "Tutorial"); }
std::string MultiText::MoreGames() const { return Pick("More Games", "Game Lainnya"); }
std::string MultiText::Full() const { return Pick("full", "penuh"); }
std::string MultiText::Coin() const { return Pick("Coin", "Coin"); }
std::string MultiText::Hammer() const { return Pick("Hammer", "Palu"); }
std::string MultiText::Clock() const { return Pick("Clock", "Jam"); }
std::string MultiText::Swap() const { return Pick("Swap", "Tukar"); }
std::string MultiText::Mix() const { return Pick("Mix", "Acak"); }
std::string MultiText::Basic() const { return Pick("Basic", "Dasar"); }
std::string MultiText::Step() const { return Pick("Step", "Langkah"); }
std::string MultiText::TimeUp() const { return Pick("Time's up!", "Waktu habis!"); }
std::string MultiText::Claimed() const { return Pick("CLAIMED", "DIAMBIL"); }
std::string MultiText::NextRewardIn() const { return Pick("Next reward in", "Hadiah berikutnya dalam"); }
std::string MultiText::VideoRewardEarned() const {
  return Pick("Reward earned!\nTap \u2715 to go on", "Hadiah didapat!\nKetuk \u2715 untuk lanjut");
}
std::string MultiText::NetworkError() const { return Pick("Network Error", "Gangguan Jaringan"); }
std::string MultiText::Retry() const { return Pick("Retry", "Coba Lagi"); }
std::string MultiText::Close() const { return Pick("Close", "Tutup"); }
std::string MultiText::Back() const { return Pick("Back", "Kembali"); }
std::string MultiText::Update() const { return Pick("Update", "Perbarui"); }
std::string MultiText::NewVersion() const { return Pick("A new version is available.", "Versi baru tersedia."); }
std::string MultiText::CurrentVersion() const { return Pick("Current", "Saat ini"); }
std::string MultiText::LatestVersion() const { return Pick("Latest", "Terbaru"); }
std::string MultiText::Later() const { return Pick("Later", "Nanti"); }
std::string MultiText::SignInAs() const { return Pick("Sign in as", "Masuk sebagai"); }
std::string MultiText::Ok() const { return Pick("OK", "Oke"); }
std::string MultiText::TypeNameToSignIn() const { return Pick("Type a name to sign in as", "Ketik nama untuk masuk"); }

std::string MultiText::DragCount(int drags) const {
  return std::to_string(drags) + (isIndonesian() ? " geseran" : drags == 1 ? " drag" : " drags");
}
std::string MultiText::ShowSolution() const { return Pick("Show solution", "Lihat solusi"); }
std::string MultiText::Solution() const { return Pick("Solution", "Solusi"); }
std::string MultiText::SolutionStep(int drag, int drags) const {
  return Pick("Drag ", "Geseran ") + std::to_string(drag) + Pick(" of ", " dari ") + std::to_string(drags);
}
std::string MultiText::Stop() const { return Pick("Stop", "Berhenti"); }
std::string MultiText::DailyStage() const { return Pick("Puzzle of the day", "Teka-teki hari ini"); }
std::string MultiText::DailyStreak(int days) const {
  if (days <= 0) return Pick("New every day", "Baru setiap hari");
  return Pick("Streak: ", "Beruntun: ") + std::to_string(days) + (isIndonesian() ? " hari" : days == 1 ? " day" : " days");
}
std::string MultiText::FinishFirst(const std::string& lesson) const {
  return Pick("Finish ", "Selesaikan ") + lesson + Pick(" first", " dulu");
}
std::string MultiText::MakeStage() const { return Pick("Make a stage", "Buat tahap"); }
std::string MultiText::EnterCode() const { return Pick("Enter a code", "Masukkan kode"); }
std::string MultiText::MyStage() const { return Pick("My stage", "Tahapku"); }
std::string MultiText::SharedStage() const { return Pick("Shared stage", "Tahap kiriman"); }
std::string MultiText::CodeHint() const { return Pick("A stage's code", "Kode tahap"); }
std::string MultiText::Open() const { return Pick("Open", "Buka"); }
std::string MultiText::Check() const { return Pick("Check", "Periksa"); }
std::string MultiText::Share() const { return Pick("Share", "Bagikan"); }
std::string MultiText::Rows() const { return Pick("Rows", "Baris"); }
std::string MultiText::Columns() const { return Pick("Columns", "Kolom"); }
std::string MultiText::Floor() const { return Pick("Floor", "Lantai"); }
std::string MultiText::Wall() const { return Pick("Wall", "Dinding"); }
std::string MultiText::Digit() const { return Pick("Digit", "Angka"); }
std::string MultiText::Portal() const { return Pick("Portal", "Portal"); }
std::string MultiText::Trick() const { return Pick("Trick", "Trik"); }
std::string MultiText::NoStages() const { return Pick("No stages yet", "Belum ada tahap"); }
std::string MultiText::PageOf(int page, int pages) const { return std::to_string(page) + " / " + std::to_string(pages); }
std::string MultiText::ProvingBest() const { return Pick("Proving the best", "Membuktikan yang terbaik"); }
std::string MultiText::ReadyToCheck() const { return Pick("Ready: check it", "Siap: periksa"); }
std::string MultiText::ClearToShare() const { return Pick("Clear it first to share it", "Selesaikan dulu untuk berbagi"); }
std::string MultiText::Shared() const { return Pick("Shared", "Dibagikan"); }
std::string MultiText::NotCleared() const { return Pick("Not cleared yet", "Belum selesai"); }
std::string MultiText::ShareStageText(int drags) const {
  return Pick("Play my Tolvar stage, best ", "Mainkan tahap Tolvar-ku, terbaik ") + DragCount(drags) + ":";
}
std::string MultiText::TooFewDigits() const { return Pick("Place the digits 1, 2 and 3", "Taruh angka 1, 2 dan 3"); }
std::string MultiText::DigitMissing(int digit) const {
  return Pick("Digit ", "Angka ") + std::to_string(digit) + Pick(" is missing", " belum ada");
}
std::string MultiText::HalfAPair() const { return Pick("A portal needs its pair", "Portal perlu pasangannya"); }
std::string MultiText::RingIsWall() const { return Pick("The edge is always wall", "Tepi selalu dinding"); }
std::string MultiText::NoDigitLeft() const { return Pick("All nine digits are placed", "Sembilan angka sudah ada"); }
std::string MultiText::PairComplete() const { return Pick("One portal pair only", "Hanya satu pasang portal"); }
std::string MultiText::TricksFull() const { return Pick("Seven trick blocks at most", "Paling banyak tujuh trik"); }
std::string MultiText::CodeEmpty() const { return Pick("Type a code first", "Ketik kode dulu"); }
std::string MultiText::CodeTooLong() const { return Pick("Too long for a code", "Terlalu panjang untuk kode"); }
std::string MultiText::CodeUnknownLetter() const { return Pick("A letter no code has", "Ada huruf di luar kode"); }
std::string MultiText::CodeMistyped() const { return Pick("A letter is wrong or missing", "Ada huruf yang salah"); }
std::string MultiText::CodeNotAStage() const { return Pick("Not a stage's code", "Bukan kode tahap"); }
std::string MultiText::CodeBreaksRules() const { return Pick("A stage no one can play", "Tahap yang tak bisa dimainkan"); }
std::string MultiText::AlreadySolved() const { return Pick("The word reads already", "Kata sudah terbaca"); }
std::string MultiText::Unsolvable() const { return Pick("No drags spell the word", "Tak ada geseran yang mengeja kata"); }
std::string MultiText::PastBudget() const { return Pick("Too hard to prove here", "Terlalu sulit dibuktikan"); }
std::string MultiText::DragsLine(int drags, int best) const {
  return DragCount(drags) + Pick(" \u00b7 best ", " \u00b7 terbaik ") + std::to_string(best);
}
std::string MultiText::ResultToShare(const SharedResult& r) const {
  std::string drags = DragCount(r.drags);
  if (r.powerUpsHelped) drags += Pick(" (power-ups helped)", " (dibantu power-up)");
  else if (r.best > 0) drags += Pick(" (best ", " (terbaik ") + std::to_string(r.best) + ")";
  std::string stars;
  for (int k = 0; k < 3; ++k) stars += k < r.stars ? "\u2605" : "\u2606";
  std::string text = "Tolvar \u00b7 " + r.name + "\n" + Func::GetTimeStr(r.seconds, true) + " \u00b7 " + drags + "\n" + stars;
  if (r.streak > 0) text += " \u00b7 " + DailyStreak(r.streak);
  return text;
}
std::string MultiText::NextPuzzleIn(int seconds) const {
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
  return Pick("Next puzzle in ", "Teka-teki berikutnya ") + clock;
}
std::string MultiText::Menu() const { return Pick("Menu", "Menu"); }
std::string MultiText::DragsWithPowerUps(int drags) const {
  return DragCount(drags) + Pick(" \u00b7 power-ups helped", " \u00b7 dibantu power-up");
}

}  // namespace tolvar
