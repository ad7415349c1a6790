// Every program given garbage, truncated or oversized flags and files: it answers with one
// line that names the problem and a non-zero exit, never crashes or hangs, and leaves every
// file it found byte for byte as it was. The programs run as a player runs them, in a fresh
// folder each.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "backend/sqlite_store.h"
#include "platform/durable_file.h"
#include "platform/temporary_folder.h"

namespace tolvar {
namespace {

namespace fs = std::filesystem;

// Programs sit in the build's src/programs, beside this test's folder.
fs::path ProgramPath(const std::string& name) {
  if (const char* dir = std::getenv("TOLVAR_PROGRAM_DIR")) return fs::path(dir) / name;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "programs" / name;
}

// Linux allows 128 KiB for a single argument, so 100 KiB still reaches the program instead of
// making execv fail.
const std::string kBig(100 * 1024, 'A');  // oversized, yet within one argument's limit: {big}

constexpr const char* kDeviceId = "0123456789abcdef0123456789abcdef";
constexpr const char* kRunsScript = "frames 1\n";

// How the problem is told: a one-line error on stderr, or the playtest report's line.
enum class Told { StderrLine, ReportLine };

// The name also becomes the case's folder, so two cases must not share one.
struct Case {
  const char* name;
  const char* program;
  std::vector<std::string> args;      // {dir}: the data folder, {big}: kBig
  std::map<std::string, std::string> files;  // put into the data folder first
  int exitCode;                       // expected; -1: any non-zero
  Told told;
  const char* says;                   // the line contains this
};

// Makes the bytes of a real database holding one item. The inner block ends the store's life
// before the file is read, and the files are removed so that another call starts from nothing.
std::string Sqlite(const fs::path& scratch, bool truncated) {
  const fs::path db = scratch / "made.db";
  { SqliteStore store(db); store.PutItem("u1", "info", R"({"nick":"Ann"})", std::nullopt); }
  std::string bytes = ReadFile(db).value();
  fs::remove(db);
  fs::remove(db.string() + "-wal");
  fs::remove(db.string() + "-shm");
  // The first third still carries SQLite's file header, so the file looks like a database but ends
  // too early.
  if (truncated) bytes.resize(bytes.size() / 3);
  return bytes;
}

std::vector<Case> Cases(const fs::path& scratch) {
  // The explicit length is needed because the first byte is zero, at which a plain C string would
  // end. 22 counts the literal's own closing zero byte; a larger number would read past it.
  const std::string garbage("\x00\xff\xfe{{[\"\x80\x81 garbage \n\n\x01", 22);
  // Each row is meant to be wrong in one respect only. In data_folder_is_a_file, for example, the
  // script itself is valid, so the refusal can only concern the folder. Port 0 lets the system
  // pick a free port, so the server rows cannot collide with a port in use.
  return {
      // tolvar: flags
      {"tolvar_unknown_flag", "tolvar", {"--frobnicate"}, {}, 2, Told::StderrLine, "--frobnicate"},
      {"tolvar_flag_without_value", "tolvar", {"--data-dir"}, {}, 2, Told::StderrLine, "--data-dir"},
      {"tolvar_bad_language", "tolvar", {"--lang", "xx"}, {}, 2, Told::StderrLine, "--lang"},
      {"tolvar_oversized_language", "tolvar", {"--lang", "{big}"}, {}, 2, Told::StderrLine, "--lang"},
      {"tolvar_garbage_argument", "tolvar", {"\xff\xfe\x01"}, {}, 2, Told::StderrLine, "unexpected argument"},
      {"tolvar_headless_without_script", "tolvar", {"--headless"}, {}, 2, Told::StderrLine, "--script"},
      {"tolvar_soak_stages_out_of_range", "tolvar", {"--headless", "--soak", "1", "--stages", "221"}, {}, 2,
       Told::StderrLine, "--stages"},
      {"tolvar_frames_garbage", "tolvar", {"--frames", "{big}"}, {}, 2, Told::StderrLine, "--frames"},
      // tolvar: the playtest script
      {"script_missing", "tolvar", {"--headless", "--script", "{dir}/none.play"}, {}, 2, Told::ReportLine,
       "cannot read"},
      {"script_garbage", "tolvar", {"--headless", "--script", "{dir}/s.play"}, {{"s.play", garbage}}, 2,
       Told::ReportLine, "line 1"},
      {"script_truncated", "tolvar", {"--headless", "--script", "{dir}/s.play"},
       {{"s.play", "frames 1\nexpect-text path:/Menu/Title \"Hel"}}, 2, Told::ReportLine, "line 2"},
      {"script_oversized_line", "tolvar", {"--headless", "--script", "{dir}/s.play"}, {{"s.play", kBig}}, 2,
       Told::ReportLine, "line 1"},
      // tolvar: the data folder
      {"data_folder_is_a_file", "tolvar", {"--headless", "--script", "{dir}/s.play", "--data-dir", "{dir}/s.play"},
       {{"s.play", kRunsScript}}, 2, Told::StderrLine, "data folder"},
      {"database_garbage", "tolvar", {"--headless", "--script", "{dir}/s.play", "--data-dir", "{dir}"},
       {{"s.play", kRunsScript}, {"device-id", kDeviceId}, {"tolvar.db", garbage + kBig}}, 2, Told::StderrLine,
       "tolvar.db"},
      {"database_truncated", "tolvar", {"--headless", "--script", "{dir}/s.play", "--data-dir", "{dir}"},
       {{"s.play", kRunsScript}, {"device-id", kDeviceId}, {"tolvar.db", Sqlite(scratch, true)}}, 2,
       Told::StderrLine, "tolvar.db"},
      // tolvar-levels
      {"levels_no_command", "tolvar-levels", {}, {}, 2, Told::StderrLine, "no command"},
      {"levels_unknown_command", "tolvar-levels", {"frobnicate"}, {}, 2, Told::StderrLine, "frobnicate"},
      {"levels_level_not_a_number", "tolvar-levels", {"show", "abc"}, {}, 2, Told::StderrLine, "abc"},
      {"levels_level_overflows", "tolvar-levels", {"solve", "99999999999999999999999"}, {}, 2, Told::StderrLine,
       "99999999999999999999999"},
      {"levels_level_out_of_range", "tolvar-levels", {"show", "0"}, {}, 2, Told::StderrLine, "0"},
      {"levels_budget_garbage", "tolvar-levels", {"solve", "1", "--budget", "{big}"}, {}, 2, Told::StderrLine,
       "--budget"},
      // tolvar-server: it must refuse before it serves anything, so it never stays running
      {"server_unknown_flag", "tolvar-server", {"--frobnicate"}, {}, 2, Told::StderrLine, "--frobnicate"},
      {"server_bad_listen", "tolvar-server", {"--listen", "{big}"}, {}, 2, Told::StderrLine, "--listen"},
      {"server_bad_port", "tolvar-server", {"--listen", "127.0.0.1:99999"}, {}, 2, Told::StderrLine, "--listen"},
      {"server_bad_threads", "tolvar-server", {"--listen", "127.0.0.1:0", "--threads", "many"}, {}, 2,
       Told::StderrLine, "--threads"},
      {"load_players_garbage", "tolvar-load", {"--players", "lots"}, {}, 2, Told::StderrLine, "--players"},
      {"server_database_garbage", "tolvar-server",
       {"--listen", "127.0.0.1:0", "--store", "sqlite:{dir}/server.db", "--secret-file", "{dir}/secret"},
       {{"server.db", garbage + kBig}}, 2, Told::StderrLine, "server.db"},
  };
}

struct Outcome {
  bool exited = false;  // false: killed by a signal (a crash) or by us (a hang)
  int code = -1;
  int signal = 0;
  std::string out, err;
};

// Runs the program in a child process with its output sent to files in the folder, and polls until
// it ends or 60 seconds have passed. Files, unlike pipes, cannot fill up and block a child that
// writes a lot.
Outcome Start(const fs::path& program, const std::vector<std::string>& args, const fs::path& folder) {
  const fs::path outFile = folder / "stdout", errFile = folder / "stderr";
  // Built before the fork, so the child need not allocate memory. The pointers borrow from program
  // and args, which outlive the call, and execv needs the closing null.
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Relative paths then resolve inside the case's own folder. The codes 120 and 121 differ from
    // every exit code in the table, so a failed setup or exec cannot pass as a refusal. _exit
    // leaves without flushing the output buffers copied from the parent.
    if (in < 0 || out < 0 || err < 0 || ::chdir(folder.c_str()) != 0) ::_exit(120);
    ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(121);
  }
  Outcome run;
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // With WNOHANG, waitpid returns 0 as long as the child is running.
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      // exited stays false and signal stays 0, so a hang is reported with signal 0 and this text,
      // while a crash carries its signal number.
      run.err = "<hung: killed after 60 s>";
      return run;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  run.exited = WIFEXITED(status);
  // The status holds an exit code only after a normal exit.
  run.code = run.exited ? WEXITSTATUS(status) : -1;
  run.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  run.out = ReadFile(outFile).value_or("");
  run.err = ReadFile(errFile).value_or("");
  return run;
}

// A final newline ends the last line and does not open another: "a\n" gives one line, and "a\n\n"
// gives two, the second empty.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    // Without a further newline find returns npos, which min turns into the end of the text.
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Replaced(std::string arg, const fs::path& dir) {
  // The search begins again from the start after each replacement, so a replacement text that
  // contained its own placeholder would loop forever.
  for (auto [from, to] : {std::pair<std::string, std::string>{"{dir}", dir.string()}, {"{big}", kBig}})
    for (size_t at; (at = arg.find(from)) != std::string::npos;) arg.replace(at, from.size(), to);
  return arg;
}

class BadInput : public ::testing::Test {
 protected:
  TemporaryFolder scratch_{"tolvar-bad-input"};
  // Must stay declared after scratch_, since members are initialised in that order and this refers
  // into it.
  const fs::path& root_ = scratch_.path();
};

TEST_F(BadInput, EveryProgramRefusesWithOneLineAndKeepsItsFiles) {
  for (const Case& c : Cases(root_)) {
    SCOPED_TRACE(c.name);
    const fs::path program = ProgramPath(c.program);
    // Skipped silently, so a wrong program folder makes the cases pass without running.
    if (!fs::exists(program)) continue;  // not built in this configuration
    // The captured stdout and stderr go into folder, not data, and so stay apart from the files
    // under test.
    const fs::path folder = root_ / c.name, data = folder / "data";
    fs::create_directories(data);
    // The temporary stream closes at the end of the statement, so the bytes are written before the
    // program starts.
    for (auto& [name, bytes] : c.files) std::ofstream(data / name, std::ios::binary) << bytes;
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Replaced(a, data));

    const Outcome run = Start(program, args, folder);
    if (!run.exited) {
      // Messages are cut short because the output may repeat the 100 KiB argument.
      ADD_FAILURE() << c.program << " crashed or hung (signal " << run.signal << "): " << run.err.substr(0, 2000);
      continue;
    }
    if (c.exitCode < 0) EXPECT_NE(run.code, 0) << run.out << run.err;
    else EXPECT_EQ(run.code, c.exitCode) << run.out << run.err;

    const std::vector<std::string> errLines = Lines(run.err);
    if (c.told == Told::StderrLine) {
      EXPECT_EQ(errLines.size(), 1u) << "stderr: " << run.err.substr(0, 2000);
      const std::string first = errLines.empty() ? "" : errLines[0];
      // rfind with position 0 tests for a prefix, here the program's name and a colon, such as
      // "tolvar: ".
      EXPECT_EQ(first.rfind(std::string(c.program) + ": ", 0), 0u) << first.substr(0, 300);
      EXPECT_NE(first.find(c.says), std::string::npos) << first.substr(0, 300);
    } else {
      bool found = false;
      // The report may hold other lines, so one match anywhere in stdout is enough. Stderr may
      // hold lines as well, but none with "runtime error", the words used in reports of the
      // undefined behaviour sanitizer.
      for (const std::string& line : Lines(run.out)) found = found || line.find(c.says) != std::string::npos;
      EXPECT_TRUE(found) << "no line says '" << c.says << "' in:\n" << run.out.substr(0, 2000);
      for (const std::string& line : errLines)
        EXPECT_EQ(line.find("runtime error"), std::string::npos) << line;
    }
    // A file that was deleted counts as changed too. Comparing inside EXPECT_TRUE keeps the raw
    // bytes out of the failure message.
    for (auto& [name, bytes] : c.files) EXPECT_TRUE(ReadFile(data / name) == bytes) << name << " changed";
  }
}

}  // namespace
}  // namespace tolvar
