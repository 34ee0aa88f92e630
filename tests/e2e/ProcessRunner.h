#pragma once
// Runs a program as a child process with its stdout and stderr captured separately.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace e2e {

struct ProcessResult {
  int exitCode = -1;  // -1 when the child did not exit normally (signal, timeout)
  bool timedOut = false;
  std::string out;
  std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

/// Runs `program args...` with the environment of this process plus `extraEnv` ("KEY=value";
/// later entries win). SDL is always pointed at its offscreen video and dummy audio drivers so
/// that a developer's display is never used. The child is killed after `timeout`.
inline ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                                std::vector<std::string> extraEnv = {},
                                std::chrono::seconds timeout = std::chrono::seconds(60)) {
  namespace fs = std::filesystem;
  ProcessResult result;
  char dirTemplate[] = "/tmp/rollrun_e2e_XXXXXX";
  if (mkdtemp(dirTemplate) == nullptr) return result;
  const fs::path dir = dirTemplate;
  const std::string outPath = (dir / "out").string(), errPath = (dir / "err").string();

  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("SDL_VIDEODRIVER=", 0) == 0 || entry.rfind("SDL_AUDIODRIVER=", 0) == 0) continue;
    env.push_back(std::move(entry));
  }
  env.push_back("SDL_VIDEODRIVER=offscreen");
  env.push_back("SDL_AUDIODRIVER=dummy");
  for (auto& e : extraEnv) {
    // getenv finds the first entry of a name, so a later one must replace, not follow, it.
    const std::string key = e.substr(0, e.find('=') + 1);
    std::erase_if(env, [&](const std::string& have) { return have.rfind(key, 0) == 0; });
    env.push_back(std::move(e));
  }

  std::vector<std::string> argvStore;
  argvStore.push_back(program);
  argvStore.insert(argvStore.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (auto& a : argvStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    result.err = "spawn failed";
    fs::remove_all(dir);
    return result;
  }

  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      result.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  if (!result.timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.out = ReadWhole(outPath);
  result.err = ReadWhole(errPath);
  fs::remove_all(dir);
  return result;
}

/// Number of lines in `text` (a last line without a newline counts).
inline int LineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  if (!text.empty() && text.back() != '\n') ++n;
  return n;
}

}  // namespace e2e
