#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <variant>
#include <vector>

struct sqlite3;

/// Durable key-value preference store on SQLite. Each key holds either a text or an integer.
///
/// Reads come from an in-memory copy loaded when the store is opened, so a read right after a
/// write sees the new value. Writes update that copy at once and are handed to one background
/// writer thread (started on the first write) that applies them to the database in order, each
/// as its own transaction; the caller never waits on the disk except in `Flush` and the
/// destructor. Consecutive writes of the same key still waiting in the queue are merged into
/// the last one, which keeps the order and the final value.
///
/// Type rules: `GetString` of an integer key gives its decimal text; `GetInt` of a text key
/// gives the default (texts are never parsed). Setting a key with the other kind replaces it.
/// A stored value this store cannot have written (a REAL or BLOB, an integer beyond int) reads
/// as absent but is reported by `Foreign`, so a caller can keep it aside before replacing it.
///
/// Opening waits out another process holding the file (up to about 2 s, also while switching
/// the journal mode, where SQLite itself does not wait); after that `Error()` says another
/// instance holds the file.
///
/// A file that is not a preference database this store can use (not SQLite, damaged, or a
/// `prefs` that is not a table of keys and values) is moved aside byte for byte (`KeptAside()`
/// names where) and a fresh file takes its place. Where the file cannot be replaced or written
/// (a read-only file or folder, a missing folder, another instance holding it) `Ok()` is false,
/// `Error()` says why, the file is left exactly as it was and the store keeps working in memory
/// only, with the values it could read (nothing is written anywhere).
///
/// One store at a time may write a file: a second one, in this process or another, finds it
/// held (an advisory lock on the file, kept while the store lives), reads what is stored and
/// works in memory only.
///
/// A file removed or replaced underneath (noticed before each write and at every `Flush`) is
/// made again at the path with every value the store holds, so nothing written this session is
/// lost; a file that took its place is moved aside byte for byte ("<path>.replaced") unless
/// another instance of the game holds it.
///
/// A write the database refuses (a full disk) is retried once after the write-ahead log has been
/// folded back into the file and truncated; if it still fails the key counts as unsaved
/// (`UnsavedKeys`) and its latest value is written again with the next write that succeeds and
/// at every `Flush`, so saving resumes once the disk has room.
///
/// All member functions are meant to be called from one thread (the game thread); the store
/// synchronises with its own writer thread internally. Not copyable or movable.
///
/// A store made with `WriteMode::Inline` starts no thread: each write is applied (and durable,
/// or counted as failed) before the Set/Delete call returns. Builds without threads of their
/// own (`ROLLRUN_SINGLE_THREADED`, the WebAssembly build) use it by default.
class PrefStore {
 public:
  /// Where writes are applied: on the background writer thread, or inside the call.
  enum class WriteMode { Background, Inline };
#ifdef ROLLRUN_SINGLE_THREADED
  static constexpr WriteMode kDefaultWriteMode = WriteMode::Inline;
#else
  static constexpr WriteMode kDefaultWriteMode = WriteMode::Background;
#endif

  /// Opens or creates the database file at `path` and loads every entry; an empty path gives a
  /// store backed by a private in-memory database (tests).
  explicit PrefStore(std::string path = {}, WriteMode mode = kDefaultWriteMode);
  /// Waits for queued writes (like `Flush`), then closes the database.
  ~PrefStore();
  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  /// False when the file could not be opened, created or read as a preference database.
  bool Ok() const { return error_.empty(); }
  /// One line "<path>: <reason>" when `!Ok()`, empty otherwise.
  const std::string& Error() const { return error_; }
  /// The path given at construction (empty for an in-memory store).
  const std::string& Path() const { return path_; }

  /// True when the key holds a text or an integer.
  bool HasKey(const std::string& key) const;
  /// The text under `key`, the decimal text of an integer under `key`, or `def` when absent.
  std::string GetString(const std::string& key, const std::string& def = {}) const;
  /// The integer under `key`; `def` when absent or when the key holds a text.
  int GetInt(const std::string& key, int def = 0) const;
  /// Stores a text; readable at once, durable once the writer has committed it.
  void SetString(const std::string& key, std::string value);
  /// Stores an integer; readable at once, durable once the writer has committed it.
  void SetInt(const std::string& key, int value);
  /// Removes the key (nothing happens when it is absent, apart from a queued no-op delete).
  void DeleteKey(const std::string& key);
  /// Groups every Set/Delete made until the matching `CommitBatch` into one database
  /// transaction: after a crash the file holds all of them or none. Reads see each write at
  /// once, as usual. Batches nest; only the outermost commit hands the group over.
  void BeginBatch();
  void CommitBatch();
  /// Begins a batch and commits it when it goes out of scope.
  class Batch {
   public:
    explicit Batch(PrefStore& store) : store_(store) { store_.BeginBatch(); }
    ~Batch() { store_.CommitBatch(); }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    PrefStore& store_;
  };

  /// Number of keys currently held.
  std::size_t KeyCount() const { return values_.size(); }

  /// A value found in the file that is neither a text nor an int: what it is and its bytes.
  struct ForeignValue {
    std::string kind;   ///< "a REAL value", "a BLOB of 12 bytes", "an integer beyond int"
    std::string bytes;  ///< the value's bytes (a REAL or integer as its decimal text)
  };
  /// The foreign value under `key` as loaded, or nullptr; setting or deleting the key forgets it.
  const ForeignValue* Foreign(const std::string& key) const;

  /// Blocks until every write handed over so far is durable on disk (or has failed; see
  /// `FailedWrites`). Returns at once for a store that works in memory only.
  void Flush();
  /// Number of writes made durable so far, counting each Set/Delete call once even when it
  /// was merged into a later write of the same key (tests, benchmarks).
  std::uint64_t DurableWrites() const;
  /// Number of database transactions committed so far (merged writes count once).
  std::uint64_t Commits() const;
  /// Number of writes the database refused (disk full, a removed file that cannot be made
  /// again…); the values stay readable in memory. 0 in normal operation.
  std::uint64_t FailedWrites() const;
  /// "<path>: <reason>" of the latest refused write, empty when none failed.
  std::string LastWriteError() const;
  /// Number of `Flush` calls so far (lets callers' tests check that an immediate write was asked).
  std::uint64_t FlushCount() const { return flushCount_; }
  /// Keys whose latest value is not durable because its write failed (retried as said above).
  std::size_t UnsavedKeys() const;
  /// Where an unusable file found at open was moved ("" when none was).
  const std::string& KeptAside() const { return keptAside_; }
  /// Caps the database at `pages` pages (SQLite's max_page_count; 0 lifts the cap), as a nearly
  /// full disk would: writes that need more room fail. Waits for queued writes first (tests).
  void LimitPages(std::int64_t pages);

 private:
  using Value = std::variant<std::string, int>;
  struct Op {
    std::string key;
    std::optional<Value> value;  // nullopt: delete
    std::uint64_t calls = 1;     // Set/Delete calls this op stands for (after merging)
    std::vector<Op> more;        // further writes committed in the same transaction (a batch)
    bool check = false;          // no write: only makes sure the file is still the one at the path
  };

  bool Open();
  bool OpenFile();
  bool Lock();
  void Unlock();
  bool KeepAsideAndStartAfresh();
  /// True when the file written to is no longer the one at the path (removed or replaced).
  bool FileReplaced();  // writer side
  /// Opens a new file at the path, moving a file that took our file's place aside first.
  bool StartAfresh(std::string& error);  // writer side, mutex_ not needed
  bool Exec(const char* sql);
  void Unusable(const std::string& reason);
  void Write(const Op& op);  // applies one op and records its outcome; mutex_ held on entry
  void Load();
  void Fail(const std::string& reason);
  void Enqueue(const std::string& key, std::optional<Value> value);
  void WriterLoop();
  bool Apply(const Op& op, std::string& error);
  bool ApplyOne(const Op& op, std::string& error);
  void Record(const Op& op, bool ok, const std::string& error);  // mutex_ held
  /// Records the outcome of writing every value to a new file on behalf of `op`.
  void RecordRewrite(const Op& op, bool ok, const std::string& error);  // mutex_ held
  void ApplyToView(const Op& op);       // writer side
  std::optional<Op> ViewGroup() const;  // every value of fileView_ as one write of no new call
  /// Every unsaved key but those in `skip`, as one write of no new call; none when there is none.
  std::optional<Op> UnsavedGroup(const std::vector<std::string>& skip) const;  // mutex_ held

  std::string path_;
  WriteMode mode_;
  std::string error_;
  std::unordered_map<std::string, Value> values_;  // game thread only
  std::unordered_map<std::string, ForeignValue> foreign_;  // game thread only
  std::uint64_t flushCount_ = 0;                   // game thread only
  int batchDepth_ = 0;                             // game thread only
  std::vector<Op> batch_;                          // writes of the open batch, in order

  bool saves_ = false;     // the store writes a database (set by the constructor)
  sqlite3* db_ = nullptr;  // used by the constructor, then only by the writer thread
  // What the file holds once every write handed over is applied: written whole to a new file
  // when ours was removed or replaced. Seeded by the constructor, then writer side only.
  std::unordered_map<std::string, Value> fileView_;
  std::int64_t pageLimit_ = 0;  // LimitPages, kept for a new file
  int lockFd_ = -1;        // the file, held with an advisory lock while the store lives
  bool unusable_ = false;  // the open failed because the file is not a usable database
  bool heldElsewhere_ = false;  // another store holds the file's lock
  std::string keptAside_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;   // writer: work queued or stop asked
  std::condition_variable done_;   // Flush: a write finished
  std::deque<Op> queue_;
  bool stop_ = false;
  bool writing_ = false;           // the writer has taken an op off the queue
  std::uint64_t submitted_ = 0;    // Set/Delete calls handed over
  std::uint64_t finished_ = 0;     // calls whose write committed or failed
  std::uint64_t durable_ = 0;
  std::uint64_t commits_ = 0;
  std::uint64_t failed_ = 0;
  std::string lastWriteError_;
  std::unordered_map<std::string, Op> unsaved_;  // latest failed write of each key
  std::thread writer_;             // last member: started lazily, joined in the destructor
};
