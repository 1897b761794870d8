/*
 * Checks a zip archive while its bytes arrive, then decides whether the finished file needs a full
 * read. Feed drives Step, a state machine that goes round signature, header, name, extra field and
 * data for each entry, until the central directory begins or something unexpected makes it give
 * up. Entries whose size and checksum match their local header collect in entries_. Finish must
 * come after the last Feed: it compares that list with the directory on disk, and falls back to
 * BundleArchive::Verify when the two cannot be matched.
 */
#include "platform/io/bundle_stream_check.h"

#include <libdeflate.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

#include "platform/io/bundle_archive.h"

namespace cd {
namespace {

// The signatures are written as U32 reads them, low byte first: the bytes 50 4b 03 04 in the file
// give 0x04034b50.
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kEndOfDirectory = 0x06054b50;
constexpr size_t kLocalHeaderBytes = 30;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;

// zlib inflates; libdeflate checksums, at about twice zlib's speed, which a download feels.
uint32_t Crc(uint32_t crc, const void* data, size_t size) { return libdeflate_crc32(crc, data, size); }

// Zip fields are little-endian whatever the machine: the bytes 34 12 give 0x1234. Neither reader
// checks bounds, so the caller must know that two or four bytes are there.
uint16_t U16(const std::byte* p) { return static_cast<uint16_t>(std::to_integer<unsigned>(p[0]) | std::to_integer<unsigned>(p[1]) << 8); }
uint32_t U32(const std::byte* p) { return U16(p) | static_cast<uint32_t>(U16(p + 2)) << 16; }

}  // namespace

// Made for the first deflated entry and reused for later ones, so that the zlib state and the
// output buffer are allocated once.
struct BundleStreamCheck::Inflater {
    z_stream z{};
    bool ended = false;
    std::array<Bytef, 64 * 1024> out{};
    Inflater() {
        if (inflateInit2(&z, -MAX_WBITS) != Z_OK) throw std::bad_alloc();  // raw deflate, as zip stores it
    }
    ~Inflater() { inflateEnd(&z); }
    void Reset() {
        inflateReset(&z);
        ended = false;
    }
};

BundleStreamCheck::BundleStreamCheck() = default;
BundleStreamCheck::~BundleStreamCheck() = default;

void BundleStreamCheck::Feed(const std::byte* data, size_t size) noexcept {
    try {
        while (size > 0 && phase_ != Phase::GaveUp && phase_ != Phase::Directory) Step(data, size);
    } catch (...) {
        phase_ = Phase::GaveUp;  // out of memory for the inflater: Finish reads the file instead
    }
    position_ += size;  // the directory, or what Finish leaves to the file check
}

// Handles one phase's share of the chunk, which may be cut at any byte. Each call takes bytes or
// changes the phase, so Feed's loop ends; a name or extra field of length 0 takes nothing and just
// moves on.
void BundleStreamCheck::Step(const std::byte*& data, size_t& size) {
    auto take = [&](size_t n) {
        position_ += n;
        data += n;
        size -= n;
    };
    switch (phase_) {
    case Phase::Signature:
    case Phase::Header: {
        // The signature stays in header_ as the header's first 4 bytes, so the Header phase wants
        // 30 - 4 = 26 more and StartEntry can use offsets from the start of the header.
        size_t want = (phase_ == Phase::Signature ? 4 : kLocalHeaderBytes) - header_.size();
        size_t n = std::min(want, size);
        header_.insert(header_.end(), data, data + n);
        take(n);
        if (n < want) return;
        if (phase_ == Phase::Signature) {
            uint32_t signature = U32(header_.data());
            if (signature == kLocalHeader) {
                phase_ = Phase::Header;
            } else if (signature == kCentralHeader) {
                // The signature has been taken already: when it ends at position 1000, the
                // directory starts at 996.
                directoryAt_ = position_ - 4;
                phase_ = Phase::Directory;
            } else {
                phase_ = Phase::GaveUp;
            }
            return;
        }
        StartEntry();
        return;
    }
    case Phase::Name: {
        size_t n = static_cast<size_t>(std::min<uint64_t>(left_, size));
        current_.name.append(reinterpret_cast<const char*>(data), n);
        take(n);
        left_ -= n;
        if (left_ == 0) {
            left_ = extraLength_;
            phase_ = Phase::Skip;
        }
        return;
    }
    case Phase::Skip: {
        size_t n = static_cast<size_t>(std::min<uint64_t>(left_, size));
        take(n);
        left_ -= n;
        if (left_ == 0) {
            left_ = current_.compressedSize;
            phase_ = Phase::Data;
        }
        return;
    }
    case Phase::Data: {
        // left_ started as a 32-bit size here, so n fits zlib's uInt below. n is at least 1 for
        // deflated data, because StartEntry turns away a compressed size of 0.
        size_t n = static_cast<size_t>(std::min<uint64_t>(left_, size));
        if (current_.method == kStored) {
            crc_ = Crc(crc_, data, n);
            produced_ += n;
        } else {
            Inflater& f = *inflater_;
            if (f.ended) {  // compressed bytes past the end of the stream
                phase_ = Phase::GaveUp;
                return;
            }
            f.z.next_in = reinterpret_cast<Bytef*>(const_cast<std::byte*>(data));
            f.z.avail_in = static_cast<uInt>(n);
            // One input chunk can inflate to far more than the 64 KiB buffer, so the buffer is
            // emptied into the checksum and offered again until the input is used up.
            while (f.z.avail_in > 0 && !f.ended) {
                f.z.next_out = f.out.data();
                f.z.avail_out = static_cast<uInt>(f.out.size());
                int r = inflate(&f.z, Z_NO_FLUSH);
                size_t out = f.out.size() - f.z.avail_out;
                crc_ = Crc(crc_, f.out.data(), out);
                produced_ += out;
                if (r == Z_STREAM_END) {
                    f.ended = true;
                } else if (r != Z_OK && !(r == Z_BUF_ERROR && out > 0)) {
                    phase_ = Phase::GaveUp;
                    return;
                }
            }
            // The stream ended inside this chunk with bytes of the entry left over; the check on
            // f.ended above catches those that come in a later chunk.
            if (f.ended && f.z.avail_in > 0) {
                phase_ = Phase::GaveUp;
                return;
            }
        }
        take(n);
        left_ -= n;
        if (left_ == 0) EndEntry();
        return;
    }
    case Phase::Directory:
    case Phase::GaveUp:
        return;  // Feed counts the rest
    }
}

// Needs all 30 header bytes. Sets up the name, checksum and counters for the next entry, or gives
// up before any of its data is read.
void BundleStreamCheck::StartEntry() {
    const std::byte* h = header_.data();
    uint16_t flags = U16(h + 6);
    current_ = Entry{};
    current_.method = U16(h + 8);
    headerCrc_ = U32(h + 14);
    current_.compressedSize = U32(h + 18);
    current_.size = U32(h + 22);
    left_ = U16(h + 26);
    extraLength_ = U16(h + 28);
    header_.clear();
    crc_ = 0;
    produced_ = 0;
    // Encrypted, sizes that follow the data, zip64 sizes, other methods: the file check's to follow.
    bool unusual = (flags & 0x0001) || (flags & 0x0008) || current_.compressedSize == 0xFFFFFFFFu ||
                   current_.size == 0xFFFFFFFFu;
    // Stored data is kept as it is, so both sizes must agree. A deflate stream takes up some bytes
    // even for empty content, so a compressed size of 0 cannot be right.
    if (current_.method == kStored) unusual = unusual || current_.compressedSize != current_.size;
    else if (current_.method == kDeflated) unusual = unusual || current_.compressedSize == 0;
    else unusual = true;
    if (unusual) {
        phase_ = Phase::GaveUp;
        return;
    }
    if (current_.method == kDeflated) {
        if (!inflater_) inflater_ = std::make_unique<Inflater>();
        inflater_->Reset();
    }
    phase_ = Phase::Name;  // left_: the name's length, which may be 0
}

void BundleStreamCheck::EndEntry() {
    if (current_.method == kDeflated) {
        // The last bytes may still be inside the inflater.
        Inflater& f = *inflater_;
        while (!f.ended) {
            f.z.next_in = nullptr;
            f.z.avail_in = 0;
            f.z.next_out = f.out.data();
            f.z.avail_out = static_cast<uInt>(f.out.size());
            // With no input left, zlib may report a buffer error while it still hands out bytes,
            // so the loop goes by the bytes produced. A round that gives none and does not end the
            // stream means the stream is cut short or broken.
            int r = inflate(&f.z, Z_FINISH);
            size_t out = f.out.size() - f.z.avail_out;
            crc_ = Crc(crc_, f.out.data(), out);
            produced_ += out;
            if (r == Z_STREAM_END) f.ended = true;
            else if (out == 0) break;
        }
        if (!f.ended) {
            phase_ = Phase::GaveUp;
            return;
        }
    }
    if (produced_ != current_.size || crc_ != headerCrc_) {
        phase_ = Phase::GaveUp;
        return;
    }
    current_.crc = crc_;
    // This leaves current_ moved from; StartEntry assigns a fresh Entry before it is used again.
    entries_.push_back(std::move(current_));
    phase_ = Phase::Signature;
}

bool BundleStreamCheck::StreamProves(const std::filesystem::path& file) const {
    std::error_code ec;
    uint64_t fileSize = std::filesystem::file_size(file, ec);
    if (ec || fileSize != position_) return false;
    // The end record names where the directory starts and how many entries it holds.
    std::ifstream in(file, std::ios::binary);
    // The end record has 22 fixed bytes and a comment of up to 65535, so it must start within the
    // last 65557 bytes.
    uint64_t tail = std::min<uint64_t>(fileSize, 22 + 0xFFFF);
    std::vector<std::byte> end(static_cast<size_t>(tail));
    in.seekg(static_cast<std::streamoff>(fileSize - tail));
    if (!in.read(reinterpret_cast<char*>(end.data()), static_cast<std::streamsize>(tail))) return false;
    const std::byte* record = nullptr;
    // Searches backwards from the last place a record fits: in a tail of 100 bytes the first `at`
    // tried is 78. A tail under 22 bytes is not searched.
    for (size_t at = end.size() >= 22 ? end.size() - 22 + 1 : 0; at-- > 0;) {
        // The comment length must lead exactly to the end of the file, which rules out most chance
        // matches of the signature inside a comment.
        if (U32(end.data() + at) == kEndOfDirectory && at + 22 + U16(end.data() + at + 20) == end.size()) {
            record = end.data() + at;
            break;
        }
    }
    // The count in the record has 16 bits, so more than 65535 entries never match here and go to
    // Verify.
    if (!record || U32(record + 16) != directoryAt_ || U16(record + 10) != entries_.size()) return false;

    int code = 0;
    zip* archive = zip_open(file.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) return false;
    bool same = zip_get_num_entries(archive, 0) == static_cast<zip_int64_t>(entries_.size());
    for (size_t i = 0; same && i < entries_.size(); ++i) {
        zip_stat_t st;
        const Entry& e = entries_[i];
        constexpr auto kNeeded = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC | ZIP_STAT_COMP_METHOD;
        // Index i must be the i-th entry streamed, so the directory has to keep the order of the
        // data. The raw flag gives the name's bytes unconverted, as the local header had them, and
        // st.valid shows which fields libzip filled in.
        same = zip_stat_index(archive, i, ZIP_FL_ENC_RAW, &st) == 0 && (st.valid & kNeeded) == kNeeded &&
               e.name == st.name && e.size == st.size && e.compressedSize == st.comp_size && e.crc == st.crc &&
               e.method == st.comp_method;
    }
    // st.name belongs to the archive, so the comparisons have to be over before this.
    zip_discard(archive);
    return same;
}

void BundleStreamCheck::Finish(const std::filesystem::path& file) {
    proved_ = phase_ == Phase::Directory && StreamProves(file);
    if (!proved_) BundleArchive::Verify(file);
}

}  // namespace cd
