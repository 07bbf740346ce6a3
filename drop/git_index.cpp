#include "drop/git_index.h"

#include <cstdint>
#include <optional>

#include "platform/code_page.h"

namespace zandrel {
namespace {

constexpr std::size_t kHeaderSize = 12;
// ctime, mtime (8 bytes each), dev, ino, mode, uid, gid, size (4 each) and the SHA-1 name.
constexpr std::size_t kFixedSize = 8 + 8 + 6 * 4 + 20;
constexpr std::uint16_t kExtendedFlag = 0x4000;

std::uint32_t BigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// Reads the bytes of one index, each length checked against what is left.
class IndexReader {
 public:
  IndexReader(std::string_view bytes, const std::string& path) : bytes_(bytes), path_(path) {}

  StatusOr<std::vector<std::string>> Read() {
    if (bytes_.size() < kHeaderSize || bytes_.substr(0, 4) != "DIRC") {
      return Broken("no git index");
    }
    const std::uint32_t version = BigEndian(bytes_, 4, 4);
    if (version < 2 || version > 4) return Broken("git index version " + std::to_string(version));
    const std::uint32_t count = BigEndian(bytes_, 8, 4);
    // Each entry takes more than its fixed part: a count beyond that is a lie, not a reservation.
    if (count > (bytes_.size() - kHeaderSize) / (kFixedSize + 2)) {
      return Broken("more entries than bytes");
    }
    std::vector<std::string> paths;
    paths.reserve(count);
    std::string name;  // the last entry's name, the base of a v4 entry's
    std::size_t at = kHeaderSize;
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::size_t start = at;
      if (bytes_.size() - at < kFixedSize + 2) return Broken("an entry cut short");
      const auto flags = static_cast<std::uint16_t>(BigEndian(bytes_, at + kFixedSize, 2));
      at += kFixedSize + 2;
      if ((flags & kExtendedFlag) != 0) {
        if (version < 3) return Broken("an extended entry in version 2");
        if (bytes_.size() - at < 2) return Broken("an entry cut short");
        at += 2;
      }
      if (version == 4) {
        const std::optional<std::uint64_t> strip = Varint(at);
        if (!strip || *strip > name.size()) return Broken("a path name's prefix out of range");
        name.resize(name.size() - static_cast<std::size_t>(*strip));
      } else {
        name.clear();
      }
      const std::size_t end = bytes_.find('\0', at);
      if (end == std::string_view::npos) return Broken("a path name without its end");
      name.append(bytes_.substr(at, end - at));
      at = end + 1;
      if (version < 4) {
        // 1 to 8 NUL bytes end the name, so that the entry's size is a multiple of 8.
        const std::size_t padded = start + ((end - start + 8) & ~std::size_t{7});
        if (padded > bytes_.size()) return Broken("an entry cut short");
        at = padded;
      }
      if (name.empty()) return Broken("an empty path name");
      paths.push_back(name);
    }
    return paths;
  }

 private:
  // Git's offset number: seven bits a byte, high bit set on all but the last, each continuation
  // adding one before the shift. nullopt when it runs past the end or beyond 64 bits.
  std::optional<std::uint64_t> Varint(std::size_t& at) {
    if (at >= bytes_.size()) return std::nullopt;
    auto c = static_cast<unsigned char>(bytes_[at++]);
    std::uint64_t value = c & 0x7F;
    while ((c & 0x80) != 0) {
      if (at >= bytes_.size() || value > (UINT64_MAX >> 7) - 1) return std::nullopt;
      c = static_cast<unsigned char>(bytes_[at++]);
      value = ((value + 1) << 7) | (c & 0x7F);
    }
    return value;
  }

  Status Broken(const std::string& why) const {
    return Status(FsAction::kRead, FsCode::kSystem, path_, "not a readable git index: " + why);
  }

  std::string_view bytes_;
  const std::string& path_;
};

// The git folder named by the .git file `text` in `folder`: "gitdir: PATH", PATH absolute or
// relative to `folder`; nullopt when the file says nothing of the kind.
std::optional<std::string> GitdirOf(std::string_view text, const std::string& folder,
                                    char separator) {
  constexpr std::string_view kKey = "gitdir: ";
  if (!text.starts_with(kKey)) return std::nullopt;
  text.remove_prefix(kKey.size());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  std::string target(text);
  if (separator != '/') {
    for (char& c : target) c = c == '/' ? separator : c;
  }
  const bool absolute =
      target.front() == separator || (separator == '\\' && target.size() > 1 && target[1] == ':');
  return absolute ? target : folder + separator + target;
}

}  // namespace

StatusOr<std::vector<std::string>> ParseGitIndex(std::string_view bytes, const std::string& path) {
  return IndexReader(bytes, path).Read();
}

TrackedFiles::TrackedFiles(const std::vector<std::string>& paths, std::string_view prefix) {
  for (const std::string& path : paths) {
    if (!path.starts_with(prefix) || path.size() == prefix.size()) continue;
    std::string relative = path.substr(prefix.size());
    for (std::size_t slash = relative.find('/'); slash != std::string::npos;
         slash = relative.find('/', slash + 1)) {
      folders_.insert(relative.substr(0, slash));
    }
    files_.insert(std::move(relative));
  }
}

StatusOr<TrackedFiles> LoadTrackedFiles(FileSystem& fs, const std::string& root) {
  const PathRules rules = fs.Rules();
  const char separator = rules.separator;
  std::string top = root;
  std::string prefix;  // the dropped folder below `top`, '/'-separated, ending in '/'
  while (true) {
    const std::string dot_git = top + separator + ".git";
    std::optional<std::string> git_folder;
    if (const auto info = fs.Query(dot_git)) {
      if (info->kind == EntryKind::kFolder) {
        git_folder = dot_git;
      } else if (info->kind == EntryKind::kFile) {
        const StatusOr<std::string> text = fs.ReadWhole(dot_git, 64 * 1024);
        if (!text) return text.status();
        git_folder = GitdirOf(*text, top, separator);
      }
    }
    if (git_folder) {
      const std::string index_path = *git_folder + separator + "index";
      if (!fs.Query(index_path)) return TrackedFiles();  // a repository with nothing staged
      const StatusOr<std::string> index = fs.ReadWhole(index_path, kMaxGitIndexSize);
      if (!index) return index.status();
      StatusOr<std::vector<std::string>> paths = ParseGitIndex(*index, index_path);
      if (!paths) return paths.status();
      return TrackedFiles(*paths, prefix);
    }
    const std::size_t sep = FindLastChar(top, separator, rules.code_page);
    if (sep == std::string::npos || sep == 0 || top.size() <= 1) return TrackedFiles();
    std::string name = top.substr(sep + 1);
    prefix.insert(0, name + "/");
    top.resize(sep);
    if (separator == '\\' && top.size() == 2 && top[1] == ':') return TrackedFiles();
  }
}

}  // namespace zandrel
