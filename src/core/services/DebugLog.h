#pragma once
#include <cstddef>
#include <string>
#include <vector>

class Object;

/// Severity of a debug log entry.
enum class LogLevel { Info, Warning, Error };

/// The engine's debug log: lines kept in memory for tests and tools, with warnings and errors
/// echoed on stderr. Owned by `Services`; game thread only.
class DebugLog {
 public:
  /// One line; `context` is the name of the object it was logged about ("" when none).
  struct Entry {
    LogLevel level;
    std::string message;
    std::string context;
  };

  /// Logs an informational line (never echoed). `context` may be null; only its name is kept.
  void Info(std::string message, const Object* context = nullptr);
  /// Logs a warning; echoed as "warning: <message> (<context>)" on stderr.
  void Warning(std::string message, const Object* context = nullptr);
  /// Logs an error; echoed as "error: <message> (<context>)" on stderr.
  void Error(std::string message, const Object* context = nullptr);
  /// Most recent entries kept: a long run keeps between this many and twice as many.
  static constexpr std::size_t kKeptEntries = 1000;
  /// The recent entries since the last `Clear` (at least the last `kKeptEntries`), oldest first.
  const std::vector<Entry>& Entries() const { return entries_; }
  void Clear() { entries_.clear(); }
  /// Number of kept entries of one level.
  std::size_t Count(LogLevel level) const;
  /// True when some kept entry's message contains `text` (any level).
  bool Contains(const std::string& text) const;
  /// Whether warnings and errors are echoed on stderr (default true); never on stdout.
  void SetEcho(bool toStderr) { echo_ = toStderr; }
  bool Echo() const { return echo_; }

  /// Name used as context for an object: a component's node name, a node's name, else "".
  static std::string ContextName(const Object* context);

 private:
  void Add(LogLevel level, std::string message, const Object* context);
  std::vector<Entry> entries_;
  bool echo_ = true;
};
