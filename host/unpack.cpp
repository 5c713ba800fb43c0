#include "host/unpack.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/base/log.h"
#include "engine/files/file_utils.h"
#include "host/posix_io.h"
#include "host/unpack_stamp.h"
#include "host/winzip_aes.h"

namespace fs = std::filesystem;

namespace host {
namespace {

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

struct Planned {
  zip_uint64_t index;
  std::string rel;
  bool directory;
  zip_uint64_t declared;
  // How the entry is stored, for the unpacker's own reading of AES entries.
  int32_t method = ZIP_CM_STORE;
  zip_uint64_t compressed = 0;
  uint32_t crc = 0;          // 0 for AE-2 entries, which carry none
  int aesStrength = 0;       // 1, 2, 3 for AES-128, -192, -256; 0 otherwise
};

int aesStrengthOf(uint16_t encryption) {
  switch (encryption) {
    case ZIP_EM_AES_128: return 1;
    case ZIP_EM_AES_192: return 2;
    case ZIP_EM_AES_256: return 3;
    default: return 0;
  }
}

// Reads exactly `size` bytes; false at an error or an early end.
bool readExactly(zip_file_t* in, void* data, size_t size) {
  auto* at = static_cast<char*>(data);
  while (size > 0) {
    const zip_int64_t n = zip_fread(in, at, size);
    if (n <= 0) return false;
    at += n;
    size -= size_t(n);
  }
  return true;
}

bool isLink(zip_t* za, zip_uint64_t index) {
  zip_uint8_t opsys = 0;
  zip_uint32_t attributes = 0;
  if (zip_file_get_external_attributes(za, index, 0, &opsys, &attributes) != 0) return false;
  if (opsys != ZIP_OPSYS_UNIX) return false;
  return ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Inside `dir` once normalised: the comparison is made with the directory plus a separator,
// so "/cache-evil" never passes for "/cache".
bool staysInside(const fs::path& dir, const std::string& rel) {
  const std::string root = dir.lexically_normal().string();
  const std::string joined = (dir / rel).lexically_normal().string();
  const std::string prefix = root.back() == '/' ? root : root + "/";
  return joined.size() > prefix.size() && joined.compare(0, prefix.size(), prefix) == 0;
}

UnpackFailure writeFailure(int error) {
  return error == ENOSPC || error == EDQUOT ? UnpackFailure::NoSpace : UnpackFailure::CannotWrite;
}

// The archive through a descriptor of our own, opened only when a regular file stands at the
// name (zip_open's own open would wait for good on a FIFO that nobody writes to).
zip_t* openZip(const std::string& archive, int flags, int* err) {
  const OpenedFile file = openRegularFile(archive);
  if (file.fd < 0) {
    *err = file.kind ? ZIP_ER_INVAL : ZIP_ER_OPEN;
    return nullptr;
  }
  zip_t* za = zip_fdopen(file.fd, flags, err);   // closes the descriptor once it is open
  if (!za) ::close(file.fd);
  return za;
}

std::string zipOpenError(int err) {
  zip_error_t ze;
  zip_error_init_with_code(&ze, err);
  std::string why = zip_error_strerror(&ze);
  zip_error_fini(&ze);
  return why;
}

unsigned workerCount(unsigned asked, size_t files) {
  unsigned n = asked;
  if (n == 0) {
    const unsigned cores = std::thread::hardware_concurrency();
    n = cores <= 1 ? 1 : std::min(cores, 8u);
  }
  return std::max(1u, std::min<unsigned>(n, unsigned(std::max<size_t>(files, 1))));
}

// Runs work(i) for i in [0, count) on `threads` threads (the calling thread is one of them),
// each taking the next index; a worker stops early once `stop` is raised.
void forEachOnThreads(size_t count, unsigned threads, const std::atomic<bool>& stop,
                      const std::function<void(unsigned worker, size_t i)>& work) {
  std::atomic<size_t> next{0};
  auto loop = [&](unsigned worker) {
    for (size_t i = next++; i < count && !stop.load(); i = next++) work(worker, i);
  };
  std::vector<std::thread> pool;
  for (unsigned w = 1; w < threads; ++w) pool.emplace_back(loop, w);
  loop(0);
  for (std::thread& t : pool) t.join();
}

// Who holds a lock on the open folder `fd`, as far as the kernel's lock table says: "another
// copy of the game (PID N)", "PID N (NAME)", or "" when it does not say (a holder in another
// PID namespace, no /proc).
std::string lockHolder(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return {};
  char device[64];
  std::snprintf(device, sizeof device, "%02x:%02x:%llu", major(st.st_dev), minor(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  const auto table = eng::FileUtils::readFile("/proc/locks", {.quiet = true});
  if (!table) return {};
  const std::string text(table->begin(), table->end());
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    // "1: FLOCK  ADVISORY  WRITE 1234 00:2d:5678 0 EOF"
    std::istringstream line(text.substr(at, end - at));
    at = end + 1;
    std::string number, kind, advisory, mode, where;
    long pid = 0;
    if (!(line >> number >> kind >> advisory >> mode >> pid >> where) || kind != "FLOCK" || where != device || pid <= 0 ||
        pid == ::getpid())
      continue;
    const auto comm = eng::FileUtils::readFile("/proc/" + std::to_string(pid) + "/comm", {.quiet = true});
    std::string name = comm ? std::string(comm->begin(), comm->end()) : std::string();
    while (!name.empty() && name.back() == '\n') name.pop_back();
    if (name == "velmora2") return "another copy of the game (PID " + std::to_string(pid) + ") is unpacking into it";
    return "PID " + std::to_string(pid) + (name.empty() ? std::string() : " (" + name + ")") + " holds it";
  }
  return {};
}

// The directory's lock (flock on the directory itself, so it needs no file of its own and
// works where nothing can be written), held for the whole unpack. Waiting can be cancelled.
class DirectoryLock {
 public:
  ~DirectoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  // False only when cancelled while waiting.
  bool acquire(const fs::path& dir, const std::atomic<bool>* cancel) {
    fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    bool said = false;
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if (errno != EWOULDBLOCK && errno != EINTR) break;   // no locking here: go on without
      if (!said) {
        // Named only when the kernel says who it is: a guess would send the player after
        // the wrong program.
        const std::string holder = lockHolder(fd_);
        eng::log("unpack: waiting for the lock on %s: %s", dir.c_str(),
                 holder.empty() ? "another process holds it" : holder.c_str());
      }
      said = true;
      if (cancel && cancel->load()) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return !(cancel && cancel->load());
  }

 private:
  int fd_ = -1;
};

// Under the lock every staging folder is a dead run's (killed or crashed mid-unpack), as is a
// stamp's temporary: they only take space, which a later unpack needs.
void removeStaleStaging(const fs::path& dir) {
  std::error_code ec;
  uint64_t folders = 0, files = 0;
  const std::string stampTemp = std::string(kUnpackStamp) + ".tmp";
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const bool staging = name.rfind(kStagingPrefix, 0) == 0 && it->is_directory(ec) && !it->is_symlink(ec);
    if (!staging && name.rfind(stampTemp, 0) != 0) continue;
    std::error_code counted;
    if (staging)
      for (fs::recursive_directory_iterator f(it->path(), counted), fend; !counted && f != fend; f.increment(counted))
        files += f->is_regular_file(counted);
    std::error_code removed;
    fs::remove_all(it->path(), removed);
    if (removed)
      eng::log("unpack: cannot remove the stale %s: %s", it->path().c_str(), removed.message().c_str());
    else
      folders += staging;
  }
  if (folders > 0)
    eng::log("unpack: removed %llu stale staging folder(s) with %llu file(s) from %s",
             static_cast<unsigned long long>(folders), static_cast<unsigned long long>(files), dir.c_str());
}

std::optional<UnpackStamp> readStamp(const fs::path& dir, uint64_t maxFiles) {
  const auto bytes = eng::FileUtils::readFile((dir / kUnpackStamp).string());
  if (!bytes) return std::nullopt;
  return parseStamp(std::string(bytes->begin(), bytes->end()), maxFiles);
}

class Unpacker {
 public:
  explicit Unpacker(const UnpackOptions& options) : options_(options) {}

  UnpackResult run(const std::string& archive, const std::string& targetDir, const std::string& password) {
    UnpackResult result;
    // Only a regular file is an archive, whatever the cache holds: a FIFO, a device or a
    // folder at the name is a start that cannot go on, said at once.
    if (const OpenedFile file = openRegularFile(archive); file.kind)
      return failed(result, UnpackFailure::Damaged, archive + " is " + file.kind + ", not an archive file");
    else if (file.fd >= 0)
      ::close(file.fd);
    std::error_code ec;
    const int madeError = eng::FileUtils::createDirectories(targetDir) ? 0 : errno;
    target_ = fs::weakly_canonical(fs::absolute(targetDir, ec), ec);
    if (ec || !fs::is_directory(target_))
      return failed(result, writeFailure(madeError ? madeError : EACCES), "cannot use the unpacking directory " + targetDir);

    DirectoryLock lock;
    if (!lock.acquire(target_, options_.cancel)) return failed(result, UnpackFailure::Cancelled, "cancelled");
    removeStaleStaging(target_);

    // The cache may already hold this very archive: then nothing is written at all.
    const std::optional<ArchiveId> id = identifyArchive(archive);
    const std::optional<UnpackStamp> stamp = readStamp(target_, options_.limits.maxEntries);
    std::string why;
    const bool intact = stamp && stampedFilesIntact(*stamp, target_.string(), &why);
    if (id && intact && stamp->archive == *id) return fromCache(result, *stamp, "it already holds " + archive);
    struct stat st {};
    if (!id && ::stat(archive.c_str(), &st) != 0) {
      if (intact)
        return fromCache(result, *stamp, archive + " is missing; using the files unpacked from " + stamp->archivePath);
      return failed(result, UnpackFailure::NoArchive, "cannot open " + archive + ": " + std::strerror(errno));
    }
    if (stamp && !intact) eng::log("unpack: the cache in %s is incomplete (%s); unpacking again", target_.c_str(), why.c_str());

    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> za(openZip(archive, ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) return failed(result, UnpackFailure::Damaged, "cannot open " + archive + ": " + zipOpenError(err));
    password_ = password;
    if (!password.empty() && zip_set_default_password(za.get(), password.c_str()) != 0)
      return failed(result, UnpackFailure::Damaged, "cannot set the archive password");

    std::vector<Planned> plan;
    if (!makePlan(za.get(), plan, result)) return result;
    planBegin_ = plan.data();

    std::string stagingTemplate = (target_ / (std::string(kStagingPrefix) + "XXXXXX")).string();
    crcs_.assign(plan.size(), 0);
    if (!mkdtemp(stagingTemplate.data()))
      return failed(result, writeFailure(errno), "cannot make a staging directory in " + target_.string() + ": " +
                                                     std::strerror(errno));
    staging_ = stagingTemplate;

    const bool ok = makeDirectories(plan, result) && extractAll(archive, password, za.get(), plan, result) &&
                    syncStaged(plan, result) && moveIntoPlace(plan, result) && writeStamp(archive, id, plan, result);
    fs::remove_all(staging_, ec);
    if (!ok) return result;
    result.ok = true;
    return result;
  }

 private:
  UnpackResult& failed(UnpackResult& r, UnpackFailure kind, const std::string& why) {
    r.ok = false;
    r.failure = kind;
    r.error = why;
    return r;
  }

  UnpackResult& fromCache(UnpackResult& r, const UnpackStamp& stamp, const std::string& why) {
    r.ok = true;
    r.fromCache = true;
    r.files = stamp.files.size();
    for (const UnpackStamp::File& f : stamp.files) r.bytes += f.size;
    eng::log("unpack: nothing to do in %s: %s", target_.c_str(), why.c_str());
    return r;
  }

  bool cancelled() const { return options_.cancel && options_.cancel->load(); }

  bool makePlan(zip_t* za, std::vector<Planned>& plan, UnpackResult& result) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || static_cast<uint64_t>(count) > options_.limits.maxEntries)
      return failed(result, UnpackFailure::Damaged, "the archive has too many entries"), false;
    uint64_t declaredTotal = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
        return failed(result, UnpackFailure::Damaged, "entry " + std::to_string(i) + " cannot be read"), false;
      const std::string name = st.name;
      std::string why;
      std::optional<std::string> rel = checkEntryName(name, &why);
      if (!rel) return failed(result, UnpackFailure::Damaged, "entry '" + name + "' refused: " + why), false;
      if (!staysInside(target_, *rel))
        return failed(result, UnpackFailure::Damaged, "entry '" + name + "' refused: it leads outside the unpacking directory"),
               false;
      if (isLink(za, i)) return failed(result, UnpackFailure::Damaged, "entry '" + name + "' refused: links are not unpacked"), false;
      // The unpacker's own names are never taken from an archive.
      const std::string top = rel->substr(0, rel->find('/'));
      if (top == kUnpackStamp || top.rfind(kStagingPrefix, 0) == 0 ||
          top.rfind(std::string(kUnpackStamp) + ".tmp", 0) == 0)
        return failed(result, UnpackFailure::Damaged, "entry '" + name + "' refused: a name the unpacker keeps for itself"),
               false;
      const bool directory = rel->back() == '/';
      const zip_uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
      if (!directory && declared > options_.limits.maxEntryBytes)
        return failed(result, UnpackFailure::Damaged, "entry '" + name + "' refused: declared size over the limit"), false;
      declaredTotal += declared;
      if (declaredTotal > options_.limits.maxTotalBytes)
        return failed(result, UnpackFailure::Damaged, "the archive's declared size is over the limit"), false;
      Planned planned{i, *rel, directory, declared};
      if (st.valid & ZIP_STAT_COMP_METHOD) planned.method = st.comp_method;
      if (st.valid & ZIP_STAT_COMP_SIZE) planned.compressed = st.comp_size;
      if (st.valid & ZIP_STAT_CRC) planned.crc = st.crc;
      if (st.valid & ZIP_STAT_ENCRYPTION_METHOD) planned.aesStrength = aesStrengthOf(st.encryption_method);
      plan.push_back(std::move(planned));
    }
    return true;
  }

  // Every folder first, on one thread, so the workers only ever write files.
  bool makeDirectories(const std::vector<Planned>& plan, UnpackResult& result) {
    for (const Planned& p : plan) {
      std::error_code ec;
      fs::create_directories(p.directory ? staging_ / p.rel : (staging_ / p.rel).parent_path(), ec);
      if (ec) return failed(result, writeFailure(ec.value()), "cannot make directory for '" + p.rel + "': " + ec.message()), false;
    }
    return true;
  }

  // What the workers share: the first failure wins and stops the others.
  struct Shared {
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> total{0};
    std::atomic<uint64_t> files{0};
    std::mutex mutex;
    bool failed = false;
    UnpackFailure failure = UnpackFailure::None;
    std::string error;
    void fail(UnpackFailure kind, const std::string& why) {
      std::lock_guard<std::mutex> lock(mutex);
      if (!failed) {
        failed = true;
        failure = kind;
        error = why;
      }
      stop = true;
    }
  };

  bool extractAll(const std::string& archive, const std::string& password, zip_t* first, const std::vector<Planned>& plan,
                  UnpackResult& result) {
    std::vector<const Planned*> files;
    for (const Planned& p : plan)
      if (!p.directory) files.push_back(&p);
    const unsigned threads = workerCount(options_.threads, files.size());
    // Worker 0 is the calling thread with the handle already open; each other opens its own.
    std::vector<std::unique_ptr<zip_t, ZipCloser>> handles(threads);
    for (unsigned w = 1; w < threads; ++w) {
      int err = 0;
      handles[w].reset(openZip(archive, ZIP_RDONLY, &err));
      if (!handles[w]) return failed(result, UnpackFailure::Damaged, "cannot open " + archive + ": " + zipOpenError(err)), false;
      if (!password.empty()) zip_set_default_password(handles[w].get(), password.c_str());
    }
    Shared shared;
    std::vector<Worker> workers(threads);
    forEachOnThreads(files.size(), threads, shared.stop, [&](unsigned w, size_t i) {
      extractOne(w == 0 ? first : handles[w].get(), *files[i], workers[w], shared);
    });
    if (!shared.failed && cancelled()) shared.fail(UnpackFailure::Cancelled, "cancelled");
    if (shared.failed) return failed(result, shared.failure, shared.error), false;
    result.files = shared.files;
    result.bytes = shared.total;
    return true;
  }

  // What one worker keeps between entries.
  struct Worker {
    std::vector<uint8_t> buffer = std::vector<uint8_t>(1 << 16);
    std::vector<uint8_t> inflated = std::vector<uint8_t>(1 << 16);
  };

  // An entry's bytes on their way into its staging file: counted as they are written,
  // against both limits, whichever way they were read.
  struct Output {
    Output(int file, const UnpackLimits& l, Shared& s) : fd(file), limits(l), shared(s) {}
    int fd;
    const UnpackLimits& limits;
    Shared& shared;
    uint64_t bytes = 0;
    uint32_t crc = uint32_t(crc32(0, nullptr, 0));
    std::optional<UnpackFailure> failure;
    std::string why;

    bool fail(UnpackFailure kind, std::string reason) {
      failure = kind;
      why = std::move(reason);
      return false;
    }
    bool put(const uint8_t* data, size_t size) {
      bytes += size;
      const uint64_t total = shared.total += size;
      if (bytes > limits.maxEntryBytes || total > limits.maxTotalBytes)
        return fail(UnpackFailure::Damaged, "inflates past the size limit");
      crc = uint32_t(crc32(crc, data, uInt(size)));
      if (!writeAll(fd, data, size)) return fail(writeFailure(errno), std::string("write failed: ") + std::strerror(errno));
      return true;
    }
  };

  void extractOne(zip_t* za, const Planned& p, Worker& w, Shared& shared) {
    if (cancelled()) return shared.fail(UnpackFailure::Cancelled, "cancelled");
    // AES entries stored or deflated are decrypted here, the rest by libzip.
    const bool ownAes = p.aesStrength != 0 && (p.method == ZIP_CM_STORE || p.method == ZIP_CM_DEFLATE);
    std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(za, p.index, ownAes ? ZIP_FL_ENCRYPTED : 0));
    if (!in) return shared.fail(UnpackFailure::Damaged, "entry '" + p.rel + "' cannot be opened: " + zip_strerror(za));
    const fs::path path = staging_ / p.rel;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return shared.fail(writeFailure(errno), "cannot write '" + p.rel + "': " + std::strerror(errno));

    Output out{fd, options_.limits, shared};
    const bool read = ownAes ? readAes(in.get(), p, w, out) : readPlain(in.get(), w, out);
    if (read && out.bytes != p.declared) out.fail(UnpackFailure::Damaged, "inflated size differs from the declared one");
    if (read && ownAes && p.crc != 0 && out.crc != p.crc) out.fail(UnpackFailure::Damaged, "checksum error");
#ifdef __linux__
    // Start the write-back now, without waiting for it: the one sync at the end then finds
    // most of the data on its way to the disk already.
    if (!out.failure) ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
    if (::close(fd) != 0 && !out.failure) out.fail(writeFailure(errno), std::string("write failed: ") + std::strerror(errno));
    if (!out.failure && zip_fclose(in.release()) != 0) out.fail(UnpackFailure::Damaged, "checksum or read error at the end");
    if (out.failure)
      return shared.fail(*out.failure, *out.failure == UnpackFailure::Cancelled ? out.why : "entry '" + p.rel + "': " + out.why);
    crcs_[size_t(&p - planBegin_)] = out.crc;
    const uint64_t done = ++shared.files;
    if (options_.progress) options_.progress(done);
  }

  bool readPlain(zip_file_t* in, Worker& w, Output& out) {
    for (;;) {
      if (cancelled()) return out.fail(UnpackFailure::Cancelled, "cancelled");
      const zip_int64_t n = zip_fread(in, w.buffer.data(), w.buffer.size());
      if (n < 0) return out.fail(UnpackFailure::Damaged, std::string("read failed: ") + zip_file_strerror(in));
      if (n == 0) return true;
      if (!out.put(w.buffer.data(), size_t(n))) return false;
    }
  }

  // The raw entry is the salt, the password check, the data and the HMAC's bytes.
  bool readAes(zip_file_t* in, const Planned& p, Worker& w, Output& out) {
    const size_t salt = WinZipAes::saltSize(p.aesStrength);
    const uint64_t overhead = salt + WinZipAes::kCheckSize + WinZipAes::kAuthSize;
    if (p.compressed < overhead) return out.fail(UnpackFailure::Damaged, "too short for its encryption");
    uint8_t head[16 + WinZipAes::kCheckSize];
    if (!readExactly(in, head, salt + WinZipAes::kCheckSize)) return out.fail(UnpackFailure::Damaged, "read failed");
    WinZipAes aes;
    if (!aes.begin(password_, p.aesStrength, head, head + salt))
      return out.fail(UnpackFailure::Damaged, password_.empty() ? "No password provided" : "Wrong password provided");

    const bool deflated = p.method == ZIP_CM_DEFLATE;
    z_stream z{};
    if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) return out.fail(UnpackFailure::Damaged, "inflate failed");
    struct InflateEnd {
      z_stream* z;
      ~InflateEnd() {
        if (z) inflateEnd(z);
      }
    } inflateEnd{deflated ? &z : nullptr};
    bool ended = !deflated;
    for (uint64_t left = p.compressed - overhead; left > 0;) {
      if (cancelled()) return out.fail(UnpackFailure::Cancelled, "cancelled");
      const size_t n = size_t(std::min<uint64_t>(w.buffer.size(), left));
      if (!readExactly(in, w.buffer.data(), n)) return out.fail(UnpackFailure::Damaged, "read failed");
      left -= n;
      aes.decrypt(w.buffer.data(), n);
      if (!deflated) {
        if (!out.put(w.buffer.data(), n)) return false;
        continue;
      }
      z.next_in = w.buffer.data();
      z.avail_in = uInt(n);
      while (!ended && (z.avail_in > 0 || z.avail_out == 0)) {
        z.next_out = w.inflated.data();
        z.avail_out = uInt(w.inflated.size());
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return out.fail(UnpackFailure::Damaged, "inflate failed");
        if (!out.put(w.inflated.data(), w.inflated.size() - z.avail_out)) return false;
        ended = rc == Z_STREAM_END;
        if (rc == Z_BUF_ERROR) break;
      }
    }
    if (!ended) return out.fail(UnpackFailure::Damaged, "the data ends early");
    uint8_t auth[WinZipAes::kAuthSize];
    if (!readExactly(in, auth, sizeof auth) || !aes.finish(auth))
      return out.fail(UnpackFailure::Damaged, "the data does not match its authentication code");
    return true;
  }

  // The one sync of a real unpack: every file (on the workers, so the file system can take
  // them together), before any of them takes its final name.
  bool syncStaged(const std::vector<Planned>& plan, UnpackResult& result) {
    if (cancelled()) return failed(result, UnpackFailure::Cancelled, "cancelled"), false;
    std::vector<const Planned*> files;
    for (const Planned& p : plan)
      if (!p.directory) files.push_back(&p);
    Shared shared;
    forEachOnThreads(files.size(), workerCount(options_.threads, files.size()), shared.stop, [&](unsigned, size_t i) {
      // A slow disk takes its time over every sync: a quitting player need not wait for them all.
      if (cancelled()) return shared.fail(UnpackFailure::Cancelled, "cancelled");
      const fs::path path = staging_ / files[i]->rel;
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
      if (fd < 0 || ::fsync(fd) != 0) shared.fail(writeFailure(errno), "cannot sync '" + files[i]->rel + "': " + std::strerror(errno));
      if (fd >= 0) ::close(fd);
    });
    if (shared.failed) return failed(result, shared.failure, shared.error), false;
    if (cancelled()) return failed(result, UnpackFailure::Cancelled, "cancelled"), false;
    return true;
  }

  // From here on the old stamp no longer describes the files, so it goes first; the renames
  // are not cancelled halfway (they take milliseconds), and the new stamp comes after them.
  bool moveIntoPlace(const std::vector<Planned>& plan, UnpackResult& result) {
    const fs::path oldStamp = target_ / kUnpackStamp;
    if (::unlink(oldStamp.c_str()) == 0) eng::FileUtils::syncDirectory(target_.string());
    std::set<std::string> touched{target_.string()};
    for (const Planned& p : plan) {
      const fs::path to = target_ / p.rel;
      std::error_code ec;
      if (p.directory) {
        fs::create_directories(to, ec);
        if (ec) return failed(result, writeFailure(ec.value()), "cannot make directory '" + p.rel + "'"), false;
        continue;
      }
      fs::create_directories(to.parent_path(), ec);
      // A directory already in the cache that is a link could still lead outside.
      const fs::path parent = fs::weakly_canonical(to.parent_path(), ec);
      if (ec || (parent != target_ && !staysInside(target_, fs::relative(parent, target_, ec).string())))
        return failed(result, UnpackFailure::Damaged, "'" + p.rel + "' would land outside the unpacking directory"), false;
      if (::rename((staging_ / p.rel).c_str(), to.c_str()) != 0)
        return failed(result, writeFailure(errno), "cannot move '" + p.rel + "' into place: " + std::strerror(errno)), false;
      touched.insert(parent.string());
    }
    for (const std::string& dir : touched) eng::FileUtils::syncDirectory(dir);
    return true;
  }

  bool writeStamp(const std::string& archive, const std::optional<ArchiveId>& id, const std::vector<Planned>& plan,
                  UnpackResult& result) {
    if (!id) return true;   // an archive we could open but not identify: unpacked, never trusted later
    UnpackStamp stamp;
    stamp.archive = *id;
    stamp.archivePath = fs::absolute(archive).lexically_normal().string();
    for (size_t i = 0; i < plan.size(); ++i)
      if (!plan[i].directory) stamp.files.push_back({plan[i].rel, plan[i].declared, crcs_[i]});
    const std::string text = formatStamp(stamp);
    if (!eng::FileUtils::writeFileAtomic((target_ / kUnpackStamp).string(), text.data(), text.size()))
      return failed(result, writeFailure(errno), "cannot write the stamp in " + target_.string() + ": " + std::strerror(errno)),
             false;
    return true;
  }

  const UnpackOptions& options_;
  const Planned* planBegin_ = nullptr;
  std::vector<uint32_t> crcs_;   // per planned entry, as its bytes were written
  std::string password_;
  fs::path target_;
  fs::path staging_;
};

}  // namespace

namespace {

enum class Folder { Private, Loosened, NotOurs };

// Made when missing (0700), and kept the player's alone: a folder of ours that others could
// list or lock is closed to them; one they could write into may hold anything, so its stamp
// goes and the next unpack checks and writes every file again, as for a damaged cache.
Folder makePrivate(const std::string& dir) {
  eng::FileUtils::createDirectories(dir);
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Folder::Private;   // the unpack says why
  if (st.st_uid != ::geteuid()) return Folder::NotOurs;
  if ((st.st_mode & 077) != 0) ::chmod(dir.c_str(), 0700);
  if ((st.st_mode & 022) == 0) return Folder::Private;
  ::unlink((fs::path(dir) / kUnpackStamp).c_str());
  return Folder::Loosened;
}

}  // namespace

std::string privateCacheFolder(const std::string& dir) {
  const Folder folder = makePrivate(dir);
  if (folder == Folder::Loosened)
    eng::log("unpack: others could write into the cache folder %s; it is made private and unpacked again", dir.c_str());
  if (folder != Folder::NotOurs) return dir;
  // Another user's folder is theirs to lock, fill or change at will: one of our own instead,
  // beside it, else under the temporary folder.
  std::string own = dir + ".uid-" + std::to_string(::geteuid());
  if (makePrivate(own) == Folder::NotOurs || !fs::is_directory(own)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/velmora2-cache-XXXXXX";
    own = ::mkdtemp(pattern.data()) ? pattern : dir;
  }
  eng::log("unpack: the cache folder %s belongs to another user; the game's files are unpacked into %s instead",
           dir.c_str(), own.c_str());
  return own;
}

std::optional<std::string> checkEntryName(const std::string& name, std::string* why) {
  auto refuse = [why](const char* reason) -> std::optional<std::string> {
    if (why) *why = reason;
    return std::nullopt;
  };
  if (name.empty()) return refuse("empty name");
  if (name.find('\0') != std::string::npos) return refuse("a NUL in the name");
  if (name.find('\\') != std::string::npos) return refuse("a backslash in the name");
  if (name.front() == '/') return refuse("an absolute path");
  if (name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':')
    return refuse("a drive letter");
  size_t start = 0;
  bool any = false;
  while (start < name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return refuse("a parent-directory step");
    if (!part.empty() && part != ".") any = true;
    start = end + 1;
  }
  if (!any) return refuse("no file name");
  std::string rel = fs::path(name).lexically_normal().string();
  if (name.back() == '/' && rel.back() != '/') rel += '/';
  // "./C:x" comes out of normalising as "C:x": the same name as one refused as it stands.
  if (rel.size() >= 2 && std::isalpha(static_cast<unsigned char>(rel[0])) && rel[1] == ':') return refuse("a drive letter");
  return rel;
}

UnpackResult unpackArchive(const std::string& archive, const std::string& targetDir, const std::string& password,
                           const UnpackOptions& options) {
  UnpackResult r = Unpacker(options).run(archive, targetDir, password);
  if (r.ok && r.fromCache) return r;   // said so already
  if (r.ok)
    eng::log("unpack: %llu files, %llu bytes into %s", static_cast<unsigned long long>(r.files),
             static_cast<unsigned long long>(r.bytes), targetDir.c_str());
  else
    eng::log("unpack: %s", r.error.c_str());
  return r;
}

}  // namespace host
