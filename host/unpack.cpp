#include "host/unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/base/log.h"
#include "host/posix_io.h"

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
};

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

class Unpacker {
 public:
  Unpacker(const UnpackLimits& limits) : limits_(limits) {}

  UnpackResult run(const std::string& archive, const std::string& targetDir, const std::string& password) {
    UnpackResult result;
    std::error_code ec;
    fs::create_directories(targetDir, ec);
    target_ = fs::weakly_canonical(fs::absolute(targetDir, ec), ec);
    if (ec || !fs::is_directory(target_)) return failed(result, "cannot use the unpacking directory " + targetDir);

    int err = 0;
    std::unique_ptr<zip_t, ZipCloser> za(zip_open(archive.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err));
    if (!za) {
      zip_error_t ze;
      zip_error_init_with_code(&ze, err);
      std::string why = zip_error_strerror(&ze);
      zip_error_fini(&ze);
      return failed(result, "cannot open " + archive + ": " + why);
    }
    if (!password.empty() && zip_set_default_password(za.get(), password.c_str()) != 0)
      return failed(result, "cannot set the archive password");

    std::vector<Planned> plan;
    if (!makePlan(za.get(), plan, result)) return result;

    std::string stagingTemplate = (target_ / ".unpack-XXXXXX").string();
    if (!mkdtemp(stagingTemplate.data())) return failed(result, "cannot make a staging directory in " + target_.string());
    staging_ = stagingTemplate;

    const bool ok = extractAll(za.get(), plan, result) && moveIntoPlace(plan, result);
    fs::remove_all(staging_, ec);
    if (!ok) return result;
    result.ok = true;
    return result;
  }

 private:
  UnpackResult& failed(UnpackResult& r, const std::string& why) {
    r.ok = false;
    r.error = why;
    return r;
  }

  bool makePlan(zip_t* za, std::vector<Planned>& plan, UnpackResult& result) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0 || static_cast<uint64_t>(count) > limits_.maxEntries) {
      failed(result, "the archive has too many entries");
      return false;
    }
    uint64_t declaredTotal = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
      zip_stat_t st;
      zip_stat_init(&st);
      if (zip_stat_index(za, i, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) {
        failed(result, "entry " + std::to_string(i) + " cannot be read");
        return false;
      }
      const std::string name = st.name;
      std::string why;
      std::optional<std::string> rel = checkEntryName(name, &why);
      if (!rel) {
        failed(result, "entry '" + name + "' refused: " + why);
        return false;
      }
      if (!staysInside(target_, *rel)) {
        failed(result, "entry '" + name + "' refused: it leads outside the unpacking directory");
        return false;
      }
      if (isLink(za, i)) {
        failed(result, "entry '" + name + "' refused: links are not unpacked");
        return false;
      }
      const bool directory = rel->back() == '/';
      const zip_uint64_t declared = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
      if (!directory && declared > limits_.maxEntryBytes) {
        failed(result, "entry '" + name + "' refused: declared size over the limit");
        return false;
      }
      declaredTotal += declared;
      if (declaredTotal > limits_.maxTotalBytes) {
        failed(result, "the archive's declared size is over the limit");
        return false;
      }
      plan.push_back({i, *rel, directory, declared});
    }
    return true;
  }

  bool extractAll(zip_t* za, const std::vector<Planned>& plan, UnpackResult& result) {
    std::vector<char> buffer(1 << 16);
    uint64_t total = 0;
    for (const Planned& p : plan) {
      const fs::path out = staging_ / p.rel;
      std::error_code ec;
      if (p.directory) {
        fs::create_directories(out, ec);
        if (ec) return failed(result, "cannot make directory for '" + p.rel + "'"), false;
        continue;
      }
      fs::create_directories(out.parent_path(), ec);
      if (ec) return failed(result, "cannot make directory for '" + p.rel + "'"), false;

      std::unique_ptr<zip_file_t, FileCloser> in(zip_fopen_index(za, p.index, 0));
      if (!in) return failed(result, "entry '" + p.rel + "' cannot be opened: " + zip_strerror(za)), false;
      const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) return failed(result, "cannot write '" + p.rel + "': " + std::strerror(errno)), false;

      uint64_t entryBytes = 0;
      bool ok = true;
      std::string why;
      for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
          ok = false;
          why = std::string("read failed: ") + zip_file_strerror(in.get());
          break;
        }
        if (n == 0) break;
        entryBytes += static_cast<uint64_t>(n);
        total += static_cast<uint64_t>(n);
        if (entryBytes > limits_.maxEntryBytes || total > limits_.maxTotalBytes) {
          ok = false;
          why = "inflates past the size limit";
          break;
        }
        if (!writeAll(fd, buffer.data(), static_cast<size_t>(n))) {
          ok = false;
          why = std::string("write failed: ") + std::strerror(errno);
          break;
        }
      }
      if (ok && entryBytes != p.declared) {
        ok = false;
        why = "inflated size differs from the declared one";
      }
      if (ok && ::fsync(fd) != 0) {
        ok = false;
        why = std::string("write failed: ") + std::strerror(errno);
      }
      ::close(fd);
      if (ok && zip_fclose(in.release()) != 0) {
        ok = false;
        why = "checksum or read error at the end";
      }
      if (!ok) return failed(result, "entry '" + p.rel + "': " + why), false;
      ++result.files;
    }
    result.bytes = total;
    return true;
  }

  bool moveIntoPlace(const std::vector<Planned>& plan, UnpackResult& result) {
    for (const Planned& p : plan) {
      const fs::path to = target_ / p.rel;
      std::error_code ec;
      if (p.directory) {
        fs::create_directories(to, ec);
        if (ec) return failed(result, "cannot make directory '" + p.rel + "'"), false;
        continue;
      }
      fs::create_directories(to.parent_path(), ec);
      // A directory already in the cache that is a link could still lead outside.
      const fs::path parent = fs::weakly_canonical(to.parent_path(), ec);
      if (ec || (parent != target_ && !staysInside(target_, fs::relative(parent, target_, ec).string())))
        return failed(result, "'" + p.rel + "' would land outside the unpacking directory"), false;
      if (::rename((staging_ / p.rel).c_str(), to.c_str()) != 0)
        return failed(result, "cannot move '" + p.rel + "' into place: " + std::strerror(errno)), false;
    }
    return true;
  }

  UnpackLimits limits_;
  fs::path target_;
  fs::path staging_;
};

}  // namespace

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
  return rel;
}

UnpackResult unpackArchive(const std::string& archive, const std::string& targetDir, const std::string& password,
                           const UnpackLimits& limits) {
  UnpackResult r = Unpacker(limits).run(archive, targetDir, password);
  if (r.ok)
    eng::log("unpack: %llu files, %llu bytes into %s", static_cast<unsigned long long>(r.files),
             static_cast<unsigned long long>(r.bytes), targetDir.c_str());
  else
    eng::log("unpack: %s", r.error.c_str());
  return r;
}

}  // namespace host
