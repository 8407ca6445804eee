#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace tavro::test {

// A file or folder that refuses writes while the object lives, to root too: it loses its
// write permissions and, where that does not stop this process (root ignores them), it is
// made immutable. `works` says whether the path refuses writes now; everything is undone
// at the end, the mode last.
class ReadOnlyPath {
 public:
  explicit ReadOnlyPath(std::string path) : path_(std::move(path)) {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0) return;
    mode_ = st.st_mode & 07777;
    folder_ = S_ISDIR(st.st_mode);
    ::chmod(path_.c_str(), mode_ & ~static_cast<mode_t>(0222));
    if (refusesWrites()) {
      works = true;
      return;
    }
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | (folder_ ? O_DIRECTORY : 0));
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      works = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0 && refusesWrites();
    }
  }
  ~ReadOnlyPath() {
    if (fd_ >= 0) {
      int flags = 0;
      if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd_);
    }
    ::chmod(path_.c_str(), mode_);
  }
  ReadOnlyPath(const ReadOnlyPath&) = delete;
  ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

  bool works = false;

 private:
  [[nodiscard]] bool refusesWrites() const {
    if (!folder_) {
      const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      return fd < 0;
    }
    const std::string probe = path_ + "/.write-probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    ::close(fd);
    ::unlink(probe.c_str());
    return false;
  }

  std::string path_;
  mode_t mode_ = 0;
  bool folder_ = false;
  int fd_ = -1;
};

}  // namespace tavro::test
