#include "data/BackupInfoBlock.h"

#include "platform/Sjis.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace rendo::data {
namespace {

constexpr const char* kCrLf = "\r\n";
// The block is a few hundred bytes; a marker further from the end than this
// is backup data.
constexpr std::size_t kTailBytes = 4096;
// What the block's reader takes from the marker on.
constexpr std::size_t kBlockBytes = 512;
// A backup begins with its header record (0) and the format attribute (2)
// holding a four-byte version.
constexpr unsigned char kBackupHeader[] = {0x00, 0x02, 0x04};
constexpr unsigned kNewestBackupFormat = 99;

[[noreturn]] void fail(const std::string& what, const fs::path& path, int err = errno)
{
    throw std::system_error(err, std::generic_category(), what + " " + path.string());
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

void writeAll(int fd, std::string_view bytes, const fs::path& path)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            fail("cannot write", path, n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

std::string readRange(int fd, std::uintmax_t from, std::size_t count, const fs::path& path)
{
    std::string bytes(count, '\0');
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd, bytes.data() + done, count - done, static_cast<off_t>(from + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail("cannot read", path);
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return bytes;
}

std::vector<std::string_view> lines(std::string_view text)
{
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

bool isName(std::string_view name)
{
    if (name.empty())
        return false;
    for (const char c : name)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    return true;
}

// Every line from the marker to the end is the marker, empty, or NAME=value.
bool onlyBlockLines(std::string_view fromMarker)
{
    for (const std::string_view line : lines(fromMarker)) {
        if (line.empty() || line == kBackupInfoMarker)
            continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos || !isName(line.substr(0, eq)))
            return false;
        for (const char c : line)
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                return false;
    }
    return true;
}

template <class T>
T number(std::string_view text)
{
    T value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

std::optional<TBackupInfoBlock> parse(std::string_view fromMarker)
{
    TBackupInfoBlock block;
    for (const std::string_view line : lines(fromMarker.substr(0, kBlockBytes))) {
        const auto eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view name = line.substr(0, eq);
        const std::string_view value = line.substr(eq + 1);
        if (name == "SHOUGOU" || name == "KISHU" || name == "KIMATU" || name == "DATAVARSION") {
            const auto text = platform::trySjisToUtf8(value);
            if (!text)
                return std::nullopt;
            (name == "SHOUGOU" ? block.Shougou
             : name == "KISHU" ? block.Kishu
             : name == "KIMATU" ? block.Kimatu
                                : block.DataVersion) = *text;
        } else if (name == "SIWAKE") {
            block.Siwake = number<std::int64_t>(value);
        } else if (name == "TOTALSIWAKE") {
            block.TotalSiwake = number<std::int64_t>(value);
        } else if (name == "GASSAN") {
            block.Gassan = number<std::int32_t>(value);
        }
    }
    return block;
}

struct Found {
    std::uintmax_t offset = 0;
    std::string fromMarker;
};

std::optional<Found> find(const fs::path& file)
{
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const auto size = static_cast<std::uintmax_t>(st.st_size);
    const std::uintmax_t start = size > kTailBytes ? size - kTailBytes : 0;
    const std::string tail = readRange(fd.get(), start, static_cast<std::size_t>(size - start), file);
    // The first marker of the tail that only block lines follow: a block
    // appended twice is cut as a whole.
    for (auto at = tail.find(kBackupInfoMarker); at != std::string::npos; at = tail.find(kBackupInfoMarker, at + 1)) {
        if (start + at == 0)
            continue;
        const std::string_view rest = std::string_view(tail).substr(at);
        if (onlyBlockLines(rest))
            return Found{start + at, std::string(rest)};
    }
    return std::nullopt;
}

// Cuts `file` back to its first `length` bytes through the work file.
void cutTo(const fs::path& file, std::uintmax_t length)
{
    const fs::path work = fs::path(file).replace_extension(".wk_");
    std::error_code ec;
    fs::remove(work, ec);

    Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.get() < 0)
        fail("cannot open", file);
    struct stat st {};
    if (::fstat(in.get(), &st) != 0)
        fail("cannot read", file);
    Fd out(::open(work.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777));
    if (out.get() < 0)
        fail("cannot create", work);
    try {
        std::vector<char> buffer(1 << 20);
        std::uintmax_t done = 0;
        while (done < length) {
            const std::size_t want = static_cast<std::size_t>(std::min<std::uintmax_t>(buffer.size(), length - done));
            const ssize_t n = ::pread(in.get(), buffer.data(), want, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                fail("cannot read", file, n < 0 ? errno : EIO);
            writeAll(out.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n)), work);
            done += static_cast<std::uintmax_t>(n);
        }
        if (::fsync(out.get()) != 0)
            fail("cannot write", work);
        if (::close(out.release()) != 0)
            fail("cannot write", work);
        fs::rename(work, file);
    } catch (...) {
        fs::remove(work, ec);
        throw;
    }
}

} // namespace

std::string FormatBackupInfoBlock(const TBackupInfoBlock& block)
{
    std::string out;
    auto line = [&](std::string_view text) {
        out += text;
        out += kCrLf;
    };
    line(kBackupInfoMarker);
    line("SHOUGOU=" + platform::utf8ToSjis(block.Shougou));
    line("KISHU=" + platform::utf8ToSjis(block.Kishu));
    line("KIMATU=" + platform::utf8ToSjis(block.Kimatu));
    line("SIWAKE=" + std::to_string(block.Siwake));
    line("TOTALSIWAKE=" + std::to_string(block.TotalSiwake));
    line("DATAVARSION=" + platform::utf8ToSjis(block.DataVersion));
    line("GASSAN=" + std::to_string(block.Gassan));
    return out;
}

std::optional<std::uintmax_t> FindBackupInfoBlock(const fs::path& file)
{
    const auto found = find(file);
    return found ? std::optional(found->offset) : std::nullopt;
}

std::optional<TBackupInfoBlock> ReadBackupInfoBlock(const fs::path& file, bool cut)
{
    const auto found = find(file);
    if (!found)
        return std::nullopt;
    auto block = parse(found->fromMarker);
    if (cut)
        cutTo(file, found->offset);
    if (!block || block->Shougou.empty())
        return std::nullopt;
    return block;
}

void AppendBackupInfoBlock(const fs::path& file, const TBackupInfoBlock& block)
{
    const std::string bytes = FormatBackupInfoBlock(block);
    Fd fd(::open(file.c_str(), O_WRONLY | O_CLOEXEC));
    if (fd.get() < 0)
        fail("cannot open", file);
    const off_t end = ::lseek(fd.get(), 0, SEEK_END);
    if (end < 0)
        fail("cannot open", file);
    try {
        writeAll(fd.get(), bytes, file);
        if (::fsync(fd.get()) != 0)
            fail("cannot write", file);
    } catch (...) {
        // No torn block: the backup stays as it was written.
        if (::ftruncate(fd.get(), end) == 0)
            ::fsync(fd.get());
        throw;
    }
}

bool LooksLikeEngineBackup(const fs::path& file)
{
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    std::array<unsigned char, 7> head{};
    if (::pread(fd.get(), head.data(), head.size(), 0) != static_cast<ssize_t>(head.size()))
        return false;
    for (std::size_t i = 0; i < sizeof kBackupHeader; ++i)
        if (head[i] != kBackupHeader[i])
            return false;
    const unsigned version = head[3] | head[4] << 8 | head[5] << 16 | static_cast<unsigned>(head[6]) << 24;
    return version >= 1 && version <= kNewestBackupFormat;
}

} // namespace rendo::data
