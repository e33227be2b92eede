#include "tests/support/cli_runner.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "core/file_error.h"

namespace korvasto::testing {
namespace {

namespace fs = std::filesystem;

constexpr int timed_out = 124;
constexpr auto time_limit = std::chrono::seconds(60);

// Absolute, so that the working directory given to each run does not matter.
const fs::path& program() {
  static const fs::path path = fs::absolute(path_from_text(KORVASTO_CLI));
  return path;
}

#ifdef _WIN32

// One argument as the C runtime's parser of a command line reads it back.
std::wstring quoted(const std::wstring& arg) {
  std::wstring q = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote, and the quote itself, are escaped.
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q.push_back(c);
  }
  q.append(2 * backslashes, L'\\');
  q.push_back(L'"');
  return q;
}

struct handle {
  HANDLE h;
  explicit handle(HANDLE value) : h(value) {}
  ~handle() {
    if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
  }
  handle(const handle&) = delete;
  handle& operator=(const handle&) = delete;
};

HANDLE output_file(const fs::path& path) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create " + path_text(path));
  return h;
}

int run(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out_file,
        const fs::path& err_file) {
  std::wstring command = quoted(program().native());
  for (const auto& arg : args) command += L" " + quoted(path_from_text(arg).native());
  const handle out(output_file(out_file));
  const handle err(output_file(err_file));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = INVALID_HANDLE_VALUE;
  startup.hStdOutput = out.h;
  startup.hStdError = err.h;
  PROCESS_INFORMATION process{};
  // Under Wine, with the whole suite running side by side, a start now and
  // then fails before the program runs at all (2 of 4 whole runs of the
  // suite, each time one test of 210, "cannot start"): it is tried again a
  // few times before the test fails.
  for (int attempt = 1;; ++attempt) {
    if (CreateProcessW(program().c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                       nullptr, dir.c_str(), &startup, &process)) {
      break;
    }
    if (attempt == 5) {
      throw std::runtime_error("cannot start " + path_text(program()) + ": error " +
                               std::to_string(GetLastError()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200 * attempt));
  }
  const handle child(process.hProcess);
  CloseHandle(process.hThread);
  const auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(time_limit);
  if (WaitForSingleObject(child.h, static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0) {
    TerminateProcess(child.h, timed_out);
    WaitForSingleObject(child.h, INFINITE);
    return timed_out;
  }
  DWORD code = 0;
  GetExitCodeProcess(child.h, &code);
  return static_cast<int>(code);
}

#else

int run(const fs::path& dir, const std::vector<std::string>& args, const fs::path& out_file,
        const fs::path& err_file) {
  // Everything the child needs is made before fork: after it, only calls
  // that are safe in the child of a threaded process.
  const std::string program_path = program().native();
  std::vector<std::string> words{program_path};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string out_path = fs::absolute(out_file).native();
  const std::string err_path = fs::absolute(err_file).native();
  const std::string dir_path = dir.native();

  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("cannot fork");
  if (child == 0) {
    const int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    const int out = open(out_path.c_str(), flags, 0644);
    const int err = open(err_path.c_str(), flags, 0644);
    const int none = open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (out < 0 || err < 0 || none < 0 || dup2(none, 0) < 0 || dup2(out, 1) < 0 ||
        dup2(err, 2) < 0 || chdir(dir_path.c_str()) != 0) {
      _exit(127);
    }
    execv(argv[0], argv.data());
    _exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  auto pause = std::chrono::microseconds(200);
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(child, &status, WNOHANG);
    if (done == child) break;
    if (done < 0 && errno != EINTR) throw std::runtime_error("cannot wait for korvasto-cli");
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return timed_out;
    }
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::microseconds(20000));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

#endif

}  // namespace

std::vector<std::string> lines_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

cli_result run_cli(const std::filesystem::path& dir, const std::vector<std::string>& args) {
  const int exit_code = run(dir, args, dir / "cli.out", dir / "cli.err");
  return {exit_code, read_text(dir / "cli.out"), read_text(dir / "cli.err")};
}

cli_result run_cli(const std::filesystem::path& dir, const std::vector<std::string>& args,
                   const std::filesystem::path& out_file) {
  const int exit_code = run(dir, args, out_file, dir / "cli.err");
  return {exit_code, "", read_text(dir / "cli.err")};
}

}  // namespace korvasto::testing
