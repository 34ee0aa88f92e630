#include "app/OptionPaths.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/DataLocation.h"

namespace fs = std::filesystem;

namespace {

std::string Line(const char* option, const std::string& path, const std::string& reason) {
  return std::string("rollrun: ") + option + " " + path + ": " + reason;
}

std::string Reason(int error) { return std::strerror(error); }

// A file the run reads: it must be there and not a folder (pipes and devices are fine).
std::string CheckReadable(const char* option, const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return Line(option, path, "no such file");
  if (fs::is_directory(status)) return Line(option, path, "is a folder, not a file");
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return Line(option, path, "cannot be read (" + Reason(errno) + ")");
  ::close(fd);
  return "";
}

// Whether a new file can be made in `folder`, tried for real: permission bits do not tell a
// root user about a read-only mount or a folder of a virtual file system.
std::string FolderProblem(const fs::path& folder) {
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  const std::string shown = folder.string();
  if (!fs::exists(status)) return "folder " + shown + " does not exist";
  if (!fs::is_directory(status)) return shown + " is not a folder";
  const fs::path probe = folder / (".rollrun-write-check-" + std::to_string(::getpid()));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot write in folder " + shown + " (" + Reason(errno) + ")";
  ::close(fd);
  ::unlink(probe.c_str());
  return "";
}

// A file the run writes (and, for the preferences, reads back): its folder must take new files
// (SQLite also keeps its journal next to the database), and an existing file must be a file
// that can be opened for writing. Nothing is created or truncated.
std::string CheckWritable(const char* option, const std::string& path, bool needsRegularFile) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  const bool exists = fs::exists(status);
  if (exists && fs::is_directory(status)) return Line(option, path, "is a folder, not a file");
  if (exists && needsRegularFile && !fs::is_regular_file(status))
    return Line(option, path, "is not a regular file");
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  if (!exists || needsRegularFile) {
    if (std::string problem = FolderProblem(folder); !problem.empty()) return Line(option, path, problem);
  }
  if (exists) {
    const int fd = ::open(path.c_str(), (needsRegularFile ? O_RDWR : O_WRONLY) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Line(option, path, "cannot be written (" + Reason(errno) + ")");
    ::close(fd);
  }
  return "";
}

std::string CheckDataFolder(const std::string& path) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (!fs::exists(status)) return Line("--data", path, "no such folder");
  if (!fs::is_directory(status)) return Line("--data", path, "is not a folder");
  if (!fs::is_regular_file(fs::path(path) / DataLocation::kSceneList, ec))
    return Line("--data", path, std::string("holds no ") + DataLocation::kSceneList +
                                    " (give the game's data folder, data/ in the repository)");
  return "";
}

}  // namespace

std::string OptionPaths::Check(const Options& o) {
  std::string problem;
  auto first = [&problem](std::string found) {
    if (problem.empty()) problem = std::move(found);
  };
  if (!o.dataDir.empty()) first(CheckDataFolder(o.dataDir));
  if (!o.prefsPath.empty()) first(CheckWritable("--prefs", o.prefsPath, true));
  if (!o.replayFile.empty()) first(CheckReadable("--replay", o.replayFile));
  if (!o.fontPath.empty()) first(CheckReadable("--font", o.fontPath));
  if (!o.recordFile.empty()) first(CheckWritable("--record", o.recordFile, false));
  if (!o.screenshotFile.empty()) first(CheckWritable("--screenshot", o.screenshotFile, false));
  return problem;
}
