#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace cd {

// Checks a bundle while its bytes arrive, so that a download needs no second read of the whole
// file: each entry's data is run through its checksum (inflated first when compressed) as it comes.
// Finish then opens the finished file (which reads only its directory) and lets it in when the
// directory names exactly the entries seen, in order, with the sizes and checksums seen. Anything
// the stream check does not follow to the end (an archive with data descriptors, zip64, encryption,
// another method, something between entries, an entry that does not match) is left to
// BundleArchive::Verify, which reads the file again and names the first damaged entry: the verdict
// is always Verify's, only cheaper when the stream already proved it.
class BundleStreamCheck {
public:
    BundleStreamCheck();
    ~BundleStreamCheck();
    BundleStreamCheck(const BundleStreamCheck&) = delete;
    BundleStreamCheck& operator=(const BundleStreamCheck&) = delete;

    // The next bytes of the file, in order. Never throws.
    void Feed(const std::byte* data, size_t size) noexcept;
    // After the last byte, with the finished file. Throws BundleError as BundleArchive::Verify does.
    void Finish(const std::filesystem::path& file);
    // Whether the stream alone proved the entries whole (for tests and the benchmark); known after Finish.
    bool provedByStream() const { return proved_; }

private:
    struct Entry {
        std::string name;
        uint16_t method = 0;
        uint64_t compressedSize = 0;
        uint64_t size = 0;
        uint32_t crc = 0;
    };
    enum class Phase { Signature, Header, Name, Skip, Data, Directory, GaveUp };

    void Step(const std::byte*& data, size_t& size);
    void StartEntry();
    void EndEntry();
    bool StreamProves(const std::filesystem::path& file) const;

    Phase phase_ = Phase::Signature;
    std::vector<std::byte> header_;  // the bytes of the signature or header read so far
    uint64_t position_ = 0;          // bytes fed so far
    uint64_t directoryAt_ = 0;       // where the central directory began
    uint64_t left_ = 0;              // bytes left of the name, extra field or data
    uint16_t extraLength_ = 0;
    Entry current_;
    uint32_t headerCrc_ = 0;
    uint32_t crc_ = 0;
    uint64_t produced_ = 0;  // uncompressed bytes of the current entry
    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
    std::vector<Entry> entries_;
    bool proved_ = false;
};

}  // namespace cd
