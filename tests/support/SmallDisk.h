#pragma once
#include <sqlite3.h>

#include <atomic>

/// A disk with room for a write-ahead log of `SetRoom` bytes and no more: SQLite's own file
/// layer, but a write that would take a log past that size is refused as a full disk (room 0:
/// nothing can be written). While it lives it is the default for every connection opened.
class SmallDisk {
 public:
  explicit SmallDisk(sqlite3_int64 walRoom) {
    room_ = walRoom;
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.pNext = nullptr;
    vfs_.zName = "small-disk";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &Open;
    sqlite3_vfs_register(&vfs_, 1);
  }
  ~SmallDisk() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  /// Later writes find this much room for a log (writes already made stay).
  void SetRoom(sqlite3_int64 walRoom) { room_ = walRoom; }

 private:
  struct File {
    sqlite3_file base;
    bool wal;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static File* Of(sqlite3_file* f) { return reinterpret_cast<File*>(f); }
  static sqlite3_file* R(sqlite3_file* f) { return Of(f)->Real(); }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
    File* file = Of(f);
    file->base.pMethods = nullptr;
    file->wal = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = real_->xOpen(real_, name, file->Real(), flags, outFlags);
    if (file->Real()->pMethods) file->base.pMethods = &kMethods;
    return rc;
  }
  static int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
    if (Of(f)->wal && at + n > room_) return SQLITE_FULL;
    return R(f)->pMethods->xWrite(R(f), p, n, at);
  }
  static int Close(sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); }
  static int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) { return R(f)->pMethods->xRead(R(f), p, n, at); }
  static int Truncate(sqlite3_file* f, sqlite3_int64 n) { return R(f)->pMethods->xTruncate(R(f), n); }
  static int Sync(sqlite3_file* f, int flags) { return R(f)->pMethods->xSync(R(f), flags); }
  static int Size(sqlite3_file* f, sqlite3_int64* n) { return R(f)->pMethods->xFileSize(R(f), n); }
  static int Lock(sqlite3_file* f, int l) { return R(f)->pMethods->xLock(R(f), l); }
  static int Unlock(sqlite3_file* f, int l) { return R(f)->pMethods->xUnlock(R(f), l); }
  static int Reserved(sqlite3_file* f, int* r) { return R(f)->pMethods->xCheckReservedLock(R(f), r); }
  static int Control(sqlite3_file* f, int op, void* a) { return R(f)->pMethods->xFileControl(R(f), op, a); }
  static int Sector(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
  static int Traits(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
  static int ShmMap(sqlite3_file* f, int i, int n, int w, void volatile** p) {
    return R(f)->pMethods->xShmMap(R(f), i, n, w, p);
  }
  static int ShmLock(sqlite3_file* f, int at, int n, int flags) { return R(f)->pMethods->xShmLock(R(f), at, n, flags); }
  static void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
  static int ShmUnmap(sqlite3_file* f, int del) { return R(f)->pMethods->xShmUnmap(R(f), del); }

  static constexpr sqlite3_io_methods kMethods = {
      2, &Close, &Read, &Write, &Truncate, &Sync, &Size, &Lock, &Unlock, &Reserved, &Control, &Sector,
      &Traits, &ShmMap, &ShmLock, &ShmBarrier, &ShmUnmap, nullptr, nullptr};
  static inline sqlite3_vfs* real_ = nullptr;
  static inline std::atomic<sqlite3_int64> room_{0};  // read on the store's writer thread
  sqlite3_vfs vfs_{};
};
