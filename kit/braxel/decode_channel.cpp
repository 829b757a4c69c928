// Reading braxel data from a file without loading it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "kit/braxel/decode.hpp"
#include "kit/common/exn.hpp"

namespace orvanekit::braxel::Decode {

namespace {

// Builds the message from the current errno, so callers must not make any other system call
// between the failing one and this.
[[noreturn]] void sys_error(const std::string& what) {
  throw common::Sys_error(what + ": " + std::strerror(errno));
}

class File_channel final : public In_channel {
 public:
  explicit File_channel(const std::string& path) : path_(path) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) sys_error(path);
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      // close may overwrite errno, so it is saved and restored and the error then reports why
      // fstat failed.
      int e = errno;
      ::close(fd_);
      errno = e;
      sys_error(path);
    }
    // The size is read once at open; if the file grows or shrinks later, length() does not change.
    size_ = static_cast<std::int64_t>(st.st_size);
  }
  ~File_channel() override { ::close(fd_); }
  std::int64_t length() override { return size_; }
  // Only records the position. Each read passes it to pread, so the descriptor's own file offset
  // is never used or moved.
  void seek(std::int64_t pos) override { pos_ = pos; }
  std::int64_t read(std::uint8_t* buf, std::int64_t n) override {
    for (;;) {
      ssize_t got = ::pread(fd_, buf, static_cast<std::size_t>(n), static_cast<off_t>(pos_));
      if (got < 0) {
        // A read interrupted by a signal is retried at the same position.
        if (errno == EINTR) continue;
        sys_error(path_);
      }
      pos_ += got;
      // This may be fewer than n bytes, and 0 at end of file; the position moves by exactly what
      // was read.
      return got;
    }
  }

 private:
  std::string path_;
  int fd_ = -1;
  std::int64_t size_ = 0;
  std::int64_t pos_ = 0;
};

}  // namespace

std::shared_ptr<In_channel> open_in_file(const std::string& path) { return std::make_shared<File_channel>(path); }

}  // namespace orvanekit::braxel::Decode
