#include "platform/io/user_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cd {
namespace {

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

struct Fd {
    int fd;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

}  // namespace

std::string UserFile::SizeText(size_t bytes) {
    if (bytes % (1u << 20) == 0) return fmt::format("{} MiB", bytes >> 20);
    if (bytes % (1u << 10) == 0) return fmt::format("{} KiB", bytes >> 10);
    return fmt::format("{} bytes", bytes);
}

std::string UserFile::Read(const std::filesystem::path& file, size_t maxBytes) {
    const std::string name = file.string();
    // Non-blocking, so that opening a named pipe with no writer does not wait; the type is
    // checked on what was opened, so nothing can be swapped in between.
    Fd f{::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)};
    if (f.fd < 0) throw UserFileError(fmt::format("cannot open '{}': {}", name, std::strerror(errno)));
    struct stat st {};
    if (::fstat(f.fd, &st) != 0) throw UserFileError(fmt::format("cannot read '{}': {}", name, std::strerror(errno)));
    if (!S_ISREG(st.st_mode))
        throw UserFileError(fmt::format("cannot read '{}': it is {}, not a regular file", name, KindOf(st.st_mode)));
    auto tooLarge = [&] {
        return UserFileError(
            fmt::format("cannot read '{}': it is larger than the {} such a file may be", name, SizeText(maxBytes)));
    };
    if (static_cast<unsigned long long>(st.st_size) > maxBytes) throw tooLarge();
    std::string text;
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(f.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw UserFileError(fmt::format("cannot read '{}': {}", name, std::strerror(errno)));
        if (n == 0) break;
        // A file that grows while it is read is held to the same cap.
        if (text.size() + static_cast<size_t>(n) > maxBytes) throw tooLarge();
        text.append(buffer, static_cast<size_t>(n));
    }
    return text;
}

}  // namespace cd
