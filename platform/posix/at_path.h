#pragma once

#include <string>

namespace zandrel {

// A path in the form the *at system calls take: a folder descriptor and a name relative to it.
// A path shorter than PATH_MAX goes to the system as it is; a longer one has its folders opened a
// piece at a time, so that trees deeper than PATH_MAX stay reachable.
class AtPath {
 public:
  // Keeps a pointer into `path`, which must outlive this object.
  explicit AtPath(const std::string& path);
  ~AtPath();
  AtPath(const AtPath&) = delete;
  AtPath& operator=(const AtPath&) = delete;

  // False when a folder on the way could not be opened (the call then fails as the system would).
  bool ok() const { return dir_ != kUnreachable; }
  int dir() const { return dir_; }
  const char* name() const { return name_; }

 private:
  static constexpr int kUnreachable = -1000;
  int dir_;
  bool owned_ = false;
  const char* name_;
};

}  // namespace zandrel
