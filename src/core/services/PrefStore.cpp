#include "core/services/PrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <unistd.h>
#ifndef __EMSCRIPTEN__
#include <sys/file.h>
#endif

namespace {

// One statement per write keeps every write its own (autocommit) transaction. The value column
// has no declared type, so SQLite keeps each value's own storage class (INTEGER or TEXT).
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";
constexpr const char* kPut = "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

constexpr int kBusyTimeoutMs = 2000;

bool Busy(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

constexpr const char* kJournalSuffixes[] = {"-wal", "-shm", "-journal"};

// Moves the file at `path` (and its journal files, so that nothing of it is mistaken for part of
// a new file there) to the first free name "<path><tag>", "<path><tag>.2"...; "" when it cannot.
// A rename keeps the file byte for byte.
std::string MoveAside(const std::string& path, const std::string& tag) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::string aside = path + tag;
  for (int n = 2; fs::exists(aside, ec) || ec; ++n) aside = path + tag + "." + std::to_string(n);
  fs::rename(path, aside, ec);
  if (ec) return "";
  for (const char* suffix : kJournalSuffixes)
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, aside + suffix, ec);
  return aside;
}

}  // namespace

PrefStore::PrefStore(std::string path, WriteMode mode) : path_(std::move(path)), mode_(mode) {
  if (OpenFile() || (unusable_ && !heldElsewhere_ && KeepAsideAndStartAfresh())) {
    saves_ = true;
    fileView_ = values_;
    return;
  }
  // Working in memory: the file, if any, stays as it was and free for whoever can use it.
  Unlock();
}

bool PrefStore::OpenFile() {
  if (!Lock()) return false;
  if (Open()) return true;
  if (db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
  return false;
}

bool PrefStore::Lock() {
#ifndef __EMSCRIPTEN__
  if (path_.empty()) return true;
  // flock locks belong to the open file, so a second store in this process is kept out too;
  // they never meet SQLite's own (fcntl) locks on the same file.
  lockFd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lockFd_ < 0) lockFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd_ < 0) return true;  // SQLite says why it cannot open the file either
  // Held elsewhere: the file is still read (the progress shown is the stored one), never written.
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) heldElsewhere_ = true;
#endif
  return true;
}

void PrefStore::Unlock() {
  if (lockFd_ < 0) return;
  ::close(lockFd_);  // releases the lock
  lockFd_ = -1;
}

bool PrefStore::KeepAsideAndStartAfresh() {
  const std::string aside = MoveAside(path_, ".unusable");
  if (aside.empty()) return false;
  Unlock();
  heldElsewhere_ = false;
  values_.clear();
  foreign_.clear();
  error_.clear();
  unusable_ = false;
  if (!OpenFile()) return false;
  keptAside_ = aside;
  return true;
}

bool PrefStore::FileReplaced() {
  if (path_.empty()) return false;
  if (!db_) return true;  // an earlier start afresh failed: try again
  // SQLite compares the inode it writes to with what the path names now (gone counts as moved).
  int moved = 0;
  return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

bool PrefStore::StartAfresh(std::string& error) {
  namespace fs = std::filesystem;
  // The old connection goes first. Closing it would remove the journal files now named after
  // the path, which may belong to another file by now: it leaves the names alone and empties
  // its own log instead, so that what it leaves is never replayed into a new file.
  if (db_) {
    sqlite3_exec(db_, "PRAGMA journal_size_limit=0", nullptr, nullptr, nullptr);
    int persist = 1;
    sqlite3_file_control(db_, "main", SQLITE_FCNTL_PERSIST_WAL, &persist);
    sqlite3_close(db_);
  }
  db_ = nullptr;
  Unlock();
  std::error_code ec;
  if (fs::exists(path_, ec)) {
#ifndef __EMSCRIPTEN__
    // Another file took the place of ours. If another instance of the game uses it, it is theirs.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    const bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (fd >= 0) ::close(fd);
    if (held) {
      error = "the file was replaced by one another instance of the game holds";
      return false;
    }
#endif
    if (MoveAside(path_, ".replaced").empty()) {
      error = "the file was replaced and the new one cannot be moved aside";
      return false;
    }
  } else {
    for (const char* suffix : kJournalSuffixes) fs::remove(path_ + suffix, ec);  // of the removed file
  }
  heldElsewhere_ = false;
  Lock();
  if (heldElsewhere_) {
    error = "the file was removed and another instance of the game made a new one";
    return false;
  }
  if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    error = "the file was removed and cannot be made again: " +
            std::string(db_ ? sqlite3_errmsg(db_) : "out of memory");
    sqlite3_close(db_);
    db_ = nullptr;
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  std::string setup = "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; " + std::string(kCreateTable) + ";";
  if (pageLimit_ > 0) setup += " PRAGMA max_page_count=" + std::to_string(pageLimit_) + ";";
  if (sqlite3_exec(db_, setup.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

void PrefStore::Unusable(const std::string& reason) {
  unusable_ = true;
  Fail(reason);
}

PrefStore::~PrefStore() {
  if (writer_.joinable()) {
    {
      std::lock_guard lk(mutex_);
      stop_ = true;
    }
    wake_.notify_one();
    writer_.join();  // the writer drains the queue before it stops
  }
  if (db_) sqlite3_close(db_);
  Unlock();
}

void PrefStore::Fail(const std::string& reason) {
  error_ = (path_.empty() ? std::string("(in-memory preferences)") : path_) + ": " + reason;
}

bool PrefStore::Open() {
  const std::string name = path_.empty() ? std::string(":memory:") : path_;
  int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    Fail(db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
    return false;
  }
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);  // another process holding the file briefly is not an error
  // Everything up to and including the load only reads, so a file that turns out not to be a
  // preference database is left exactly as it was until it is moved aside whole.
  auto exec = [this](const char* sql) { return Exec(sql); };
  if (!exec("SELECT count(*) FROM sqlite_master")) {  // NOTADB / CORRUPT show here
    const int rc = sqlite3_errcode(db_);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) unusable_ = true;
    return false;
  }
  bool hasTable = false;
  {
    Statement q;
    if (sqlite3_prepare_v2(db_, "SELECT type FROM sqlite_master WHERE name = 'prefs'", -1, &q.stmt,
                           nullptr) != SQLITE_OK) {
      Fail(sqlite3_errmsg(db_));
      return false;
    }
    if (sqlite3_step(q.stmt) == SQLITE_ROW) {
      const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
      if (std::string(type ? type : "") != "table") {
        Unusable(std::string("'prefs' is a ") + (type ? type : "?") + ", not a table");
        return false;
      }
      hasTable = true;
    }
  }
  if (hasTable) {
    Statement q;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &q.stmt, nullptr) != SQLITE_OK) {
      Unusable(sqlite3_errmsg(db_));
      return false;
    }
    int step;
    while ((step = sqlite3_step(q.stmt)) == SQLITE_ROW) {
      const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 0));
      std::string key(k ? k : "", static_cast<std::size_t>(sqlite3_column_bytes(q.stmt, 0)));
      switch (sqlite3_column_type(q.stmt, 1)) {
        case SQLITE_INTEGER: {
          // Only this store writes the file, so an integer outside int's range is foreign data.
          const sqlite3_int64 v = sqlite3_column_int64(q.stmt, 1);
          if (v >= INT_MIN && v <= INT_MAX)
            values_[std::move(key)] = static_cast<int>(v);
          else
            foreign_[std::move(key)] = {"an integer beyond int", std::to_string(v)};
          break;
        }
        case SQLITE_TEXT: {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
          values_[std::move(key)] =
              std::string(t ? t : "", static_cast<std::size_t>(sqlite3_column_bytes(q.stmt, 1)));
          break;
        }
        case SQLITE_FLOAT: {
          const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(q.stmt, 1));
          foreign_[std::move(key)] = {"a REAL value", t ? t : ""};
          break;
        }
        case SQLITE_BLOB: {
          const auto* b = static_cast<const char*>(sqlite3_column_blob(q.stmt, 1));
          const auto n = static_cast<std::size_t>(sqlite3_column_bytes(q.stmt, 1));
          foreign_[std::move(key)] = {"a BLOB of " + std::to_string(n) + " bytes",
                                      b ? std::string(b, n) : std::string()};
          break;
        }
        default:  // NULL: the table forbids it; nothing to keep
          break;
      }
    }
    if (step != SQLITE_DONE) {
      values_.clear();
      foreign_.clear();
      Unusable(sqlite3_errmsg(db_));
      return false;
    }
  }
  if (heldElsewhere_) {
    Fail("another instance of the game holds the file; this one runs without saving");
    return false;
  }
  // A file that cannot be written is still read: the game plays on with its progress in memory.
  if (sqlite3_db_readonly(db_, "main") == 1 || (!path_.empty() && ::access(path_.c_str(), W_OK) != 0)) {
    Fail("file is read-only; progress is kept in memory only");
    return false;
  }
  // WAL with synchronous=FULL makes each commit durable without blocking readers; when the file
  // system cannot do WAL, SQLite keeps its rollback journal, which FULL also makes durable.
  if (!path_.empty() && !exec("PRAGMA journal_mode=WAL")) return false;
  if (!exec("PRAGMA synchronous=FULL")) return false;
  if (!exec(kCreateTable)) return false;
  return true;
}

bool PrefStore::Exec(const char* sql) {
  // The busy handler covers most waits, but not every lock SQLite takes (switching the journal
  // mode of a brand-new file returns BUSY at once): retry those within the same timeout.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
  for (;;) {
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    if (!Busy(rc)) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      Fail(std::string("another instance holds the file (") + sqlite3_errmsg(db_) + ")");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  Fail(sqlite3_errmsg(db_));
  return false;
}

bool PrefStore::HasKey(const std::string& key) const { return values_.contains(key); }

const PrefStore::ForeignValue* PrefStore::Foreign(const std::string& key) const {
  auto it = foreign_.find(key);
  return it == foreign_.end() ? nullptr : &it->second;
}

std::string PrefStore::GetString(const std::string& key, const std::string& def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::to_string(std::get<int>(it->second));
}

int PrefStore::GetInt(const std::string& key, int def) const {
  auto it = values_.find(key);
  if (it == values_.end()) return def;
  if (const auto* i = std::get_if<int>(&it->second)) return *i;
  return def;
}

void PrefStore::SetString(const std::string& key, std::string value) {
  foreign_.erase(key);
  values_[key] = value;
  Enqueue(key, Value(std::move(value)));
}

void PrefStore::SetInt(const std::string& key, int value) {
  foreign_.erase(key);
  values_[key] = value;
  Enqueue(key, Value(value));
}

void PrefStore::DeleteKey(const std::string& key) {
  foreign_.erase(key);
  values_.erase(key);
  Enqueue(key, std::nullopt);
}

void PrefStore::BeginBatch() { ++batchDepth_; }

void PrefStore::CommitBatch() {
  if (batchDepth_ == 0 || --batchDepth_ > 0 || batch_.empty()) return;
  std::vector<Op> ops = std::move(batch_);
  batch_.clear();
  Op group = std::move(ops.front());
  group.calls = ops.size();
  group.more.assign(std::make_move_iterator(ops.begin() + 1), std::make_move_iterator(ops.end()));
  std::lock_guard lk(mutex_);
  submitted_ += group.calls;
  if (mode_ == WriteMode::Inline) {
    Write(group);
    return;
  }
  queue_.push_back(std::move(group));  // never merged: its writes belong together
  if (!writer_.joinable()) writer_ = std::thread(&PrefStore::WriterLoop, this);
  wake_.notify_one();
}

void PrefStore::Enqueue(const std::string& key, std::optional<Value> value) {
  if (!saves_) return;  // memory-only store: the map is all there is
  if (batchDepth_ > 0) {
    batch_.push_back(Op{key, std::move(value), 1, {}});
    return;
  }
  std::lock_guard lk(mutex_);
  ++submitted_;
  if (mode_ == WriteMode::Inline) {
    Write(Op{key, std::move(value), 1, {}});
    return;
  }
  // The back of the queue has not been taken by the writer yet, so a write of the same key can
  // replace it: order is kept and the final value is the same.
  if (!queue_.empty() && queue_.back().key == key && queue_.back().more.empty()) {
    queue_.back().value = std::move(value);
    ++queue_.back().calls;
  } else {
    queue_.push_back(Op{key, std::move(value), 1, {}});
  }
  if (!writer_.joinable()) writer_ = std::thread(&PrefStore::WriterLoop, this);
  wake_.notify_one();
}

void PrefStore::Flush() {
  ++flushCount_;
  std::unique_lock lk(mutex_);
  // Keys whose last write failed get another try, together, as a write that stands for no new
  // call; a key a queued write will store anyway is left to that write.
  std::vector<std::string> skip;
  for (const auto& entry : unsaved_) {
    const std::string& key = entry.first;  // a named reference: clang 14 cannot capture a binding
    const bool superseded = std::any_of(queue_.begin(), queue_.end(), [&](const Op& q) {
      return q.key == key || std::any_of(q.more.begin(), q.more.end(), [&](const Op& m) { return m.key == key; });
    });
    if (superseded) skip.push_back(key);
  }
  std::optional<Op> retry = UnsavedGroup(skip);
  // Without a retry, a check that the file written to is still the one at the path, so that a
  // file removed since the last write is made again with every value before the game ends.
  if (!retry && saves_) retry = Op{{}, std::nullopt, 0, {}, true};
  if (retry) {
    if (mode_ == WriteMode::Inline) Write(*retry);
    else queue_.push_back(std::move(*retry));
  }
  if (!queue_.empty()) {
    if (!writer_.joinable()) writer_ = std::thread(&PrefStore::WriterLoop, this);
    wake_.notify_one();
  }
  const std::uint64_t target = submitted_;
  done_.wait(lk, [&] { return finished_ >= target && queue_.empty() && !writing_; });
}

std::uint64_t PrefStore::DurableWrites() const {
  std::lock_guard lk(mutex_);
  return durable_;
}

std::uint64_t PrefStore::Commits() const {
  std::lock_guard lk(mutex_);
  return commits_;
}

std::uint64_t PrefStore::FailedWrites() const {
  std::lock_guard lk(mutex_);
  return failed_;
}

std::string PrefStore::LastWriteError() const {
  std::lock_guard lk(mutex_);
  return lastWriteError_;
}

void PrefStore::WriterLoop() {
  std::unique_lock lk(mutex_);
  for (;;) {
    wake_.wait(lk, [&] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stop asked and nothing left to write
    Op op = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    Write(op);
    writing_ = false;
    done_.notify_all();
  }
}

void PrefStore::Write(const Op& op) {
  // Inline stores call this on the game thread with the mutex held; the writer thread also
  // holds it only around the bookkeeping, not around the disk.
  const bool inlineMode = mode_ == WriteMode::Inline;
  auto apply = [&](const Op& o, std::string& error) {
    if (!inlineMode) mutex_.unlock();
    bool ok = Apply(o, error);
    if (!ok) {
      // A full disk: the write-ahead log grows by each commit until a checkpoint folds it back
      // into the file; truncating it frees the room the next commit needs.
      sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
      ok = Apply(o, error);
    }
    if (!inlineMode) mutex_.lock();
    return ok;
  };
  ApplyToView(op);
  std::string error;
  bool ok = false;
  bool replaced = FileReplaced();
  if (!replaced) {
    if (op.check) return;  // nothing to write
    ok = apply(op, error);
    replaced = !ok && FileReplaced();  // the refusal may come from the file going
  }
  if (replaced) {
    // Writes to a file no longer at the path are lost at the next start: a new file there gets
    // every value, this write's included, in one transaction.
    if (!inlineMode) mutex_.unlock();
    std::string why;
    ok = StartAfresh(why);
    std::optional<Op> all = ViewGroup();
    if (ok && all) ok = Apply(*all, why);
    if (!inlineMode) mutex_.lock();
    if (!ok) error = why;
    RecordRewrite(op, ok, error);
    return;
  }
  Record(op, ok, error);
  if (!ok) return;
  // The disk takes writes again: the latest values of keys that failed before follow now, all
  // in one transaction, so writes that belonged together (a batch) still land together.
  if (std::optional<Op> retry = UnsavedGroup({})) {
    std::string retryError;
    const bool retried = apply(*retry, retryError);
    // A newer write of a key may have come meanwhile; it is queued and wins anyway.
    Record(*retry, retried, retryError);
  }
}

void PrefStore::ApplyToView(const Op& op) {
  if (op.check) return;
  auto apply = [this](const Op& o) {
    if (o.value) fileView_[o.key] = *o.value;
    else fileView_.erase(o.key);
  };
  apply(op);
  for (const Op& next : op.more) apply(next);
}

std::optional<PrefStore::Op> PrefStore::ViewGroup() const {
  std::optional<Op> group;
  for (const auto& [key, value] : fileView_) {
    if (!group) group = Op{key, value, 0, {}};
    else group->more.push_back(Op{key, value, 0, {}});
  }
  return group;
}

void PrefStore::RecordRewrite(const Op& op, bool ok, const std::string& error) {
  finished_ += op.calls;
  if (ok) {
    durable_ += op.calls;
    ++commits_;
    unsaved_.clear();  // the new file holds every value there is
    return;
  }
  failed_ += std::max<std::uint64_t>(op.calls, 1);
  lastWriteError_ = path_ + ": " + error;
  // Nothing is in a file any more: every value waits for the next try.
  unsaved_.clear();
  for (const auto& [key, value] : fileView_) unsaved_[key] = Op{key, value, 0, {}};
}

std::optional<PrefStore::Op> PrefStore::UnsavedGroup(const std::vector<std::string>& skip) const {
  std::optional<Op> group;
  for (const auto& [key, op] : unsaved_) {
    if (std::find(skip.begin(), skip.end(), key) != skip.end()) continue;
    if (!group) {
      group = op;
      group->calls = 0;
      group->more.clear();
    } else {
      group->more.push_back(Op{op.key, op.value, 0, {}});
    }
  }
  return group;
}

void PrefStore::LimitPages(std::int64_t pages) {
  if (!saves_) return;
  std::unique_lock lk(mutex_);
  done_.wait(lk, [&] { return queue_.empty() && !writing_; });  // the writer is idle now
  pageLimit_ = pages;
  if (!db_) return;
  const std::string sql = "PRAGMA max_page_count=" + std::to_string(pages > 0 ? pages : 1073741823);
  sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
}

std::size_t PrefStore::UnsavedKeys() const {
  std::lock_guard lk(mutex_);
  return unsaved_.size();
}

void PrefStore::Record(const Op& op, bool ok, const std::string& error) {
  finished_ += op.calls;
  if (ok) {
    durable_ += op.calls;
    ++commits_;
    unsaved_.erase(op.key);
    for (const Op& next : op.more) unsaved_.erase(next.key);
  } else {
    failed_ += op.calls;
    lastWriteError_ = path_ + ": " + error;
    // Each key keeps its latest value for the retry (a newer successful write of a key takes it
    // off this list, so an older value never overwrites a newer one).
    unsaved_[op.key] = Op{op.key, op.value, 0, {}};
    for (const Op& next : op.more) unsaved_[next.key] = Op{next.key, next.value, 0, {}};
  }
}

bool PrefStore::Apply(const Op& op, std::string& error) {
  if (op.more.empty()) return ApplyOne(op, error);
  // A batch: every write in one transaction, rolled back as a whole when one is refused.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  bool ok = ApplyOne(op, error);
  for (const Op& next : op.more)
    if (ok) ok = ApplyOne(next, error);
  if (ok && sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    ok = false;
  }
  if (!ok) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

bool PrefStore::ApplyOne(const Op& op, std::string& error) {
  Statement s;
  const char* sql = op.value ? kPut : kDelete;
  if (sqlite3_prepare_v2(db_, sql, -1, &s.stmt, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  sqlite3_bind_text(s.stmt, 1, op.key.data(), static_cast<int>(op.key.size()), SQLITE_STATIC);
  if (op.value) {
    if (const auto* text = std::get_if<std::string>(&*op.value))
      sqlite3_bind_text(s.stmt, 2, text->data(), static_cast<int>(text->size()), SQLITE_STATIC);
    else
      sqlite3_bind_int(s.stmt, 2, std::get<int>(*op.value));
  }
  if (sqlite3_step(s.stmt) != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}
