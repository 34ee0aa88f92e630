#include "core/services/PrefStore.h"

#include <sqlite3.h>

#include <chrono>
#include <climits>
#include <thread>
#include <utility>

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

}  // namespace

PrefStore::PrefStore(std::string path, WriteMode mode) : path_(std::move(path)), mode_(mode) {
  if (!Open() && db_) {
    sqlite3_close(db_);
    db_ = nullptr;
  }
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
  if (sqlite3_db_readonly(db_, "main") == 1) {
    Fail("file is read-only");
    return false;
  }
  // Everything up to and including the load only reads, so a file that turns out not to be a
  // preference database is left exactly as it was.
  auto exec = [this](const char* sql) { return Exec(sql); };
  if (!exec("SELECT count(*) FROM sqlite_master")) return false;  // NOTADB / CORRUPT show here
  bool hasTable = false;
  {
    Statement q;
    if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'prefs'",
                           -1, &q.stmt, nullptr) != SQLITE_OK) {
      Fail(sqlite3_errmsg(db_));
      return false;
    }
    hasTable = sqlite3_step(q.stmt) == SQLITE_ROW;
  }
  if (hasTable) {
    Statement q;
    if (sqlite3_prepare_v2(db_, "SELECT key, value FROM prefs", -1, &q.stmt, nullptr) != SQLITE_OK) {
      Fail(sqlite3_errmsg(db_));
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
      Fail(sqlite3_errmsg(db_));
      return false;
    }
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
    std::string error;
    const bool ok = Apply(group, error);
    Record(group, ok, error);
    return;
  }
  queue_.push_back(std::move(group));  // never merged: its writes belong together
  if (!writer_.joinable()) writer_ = std::thread(&PrefStore::WriterLoop, this);
  wake_.notify_one();
}

void PrefStore::Enqueue(const std::string& key, std::optional<Value> value) {
  if (!db_) return;  // memory-only store: the map is all there is
  if (batchDepth_ > 0) {
    batch_.push_back(Op{key, std::move(value), 1, {}});
    return;
  }
  std::lock_guard lk(mutex_);
  ++submitted_;
  if (mode_ == WriteMode::Inline) {
    const Op op{key, std::move(value), 1, {}};
    std::string error;
    const bool ok = Apply(op, error);
    Record(op, ok, error);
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
  const std::uint64_t target = submitted_;
  done_.wait(lk, [&] { return finished_ >= target; });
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
    lk.unlock();
    std::string error;
    const bool ok = Apply(op, error);
    lk.lock();
    Record(op, ok, error);
    done_.notify_all();
  }
}

void PrefStore::Record(const Op& op, bool ok, const std::string& error) {
  finished_ += op.calls;
  if (ok) {
    durable_ += op.calls;
    ++commits_;
  } else {
    failed_ += op.calls;
    lastWriteError_ = path_ + ": " + error;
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
