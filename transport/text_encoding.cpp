/*
 * Implements the 8-bit encoding and the counted references to encodings. IIdTextEncoding adds a
 * reference on construction and copy; a move hands its reference over, and the destructor deletes
 * the encoding when it drops the last one. Get8BitEncoding publishes a single shared instance on
 * first use with a compare-exchange and gives it an extra reference that is never released.
 * TextToOctets sizes its array with GetByteCount, then fills it with GetBytes.
 */
#include "transport/text_encoding.h"

#include <utility>

namespace {

constexpr char16_t kLastOctetChar = 0xFF;
constexpr std::uint8_t kUnmappable = '?';

// The shared 8-bit encoding; once published it holds a reference until the process ends.
std::atomic<TIdTextEncodingBase*> GId8BitEncoding{nullptr};

}  // namespace

std::size_t TId8BitEncoding::GetByteCount(const char16_t*, std::size_t charCount) const {
    return charCount;
}

std::size_t TId8BitEncoding::GetBytes(const char16_t* chars, std::size_t charCount,
                                      std::uint8_t* bytes, std::size_t byteCount) const {
    // Units beyond the room offered are dropped, and the count written is returned. Example: the
    // units U+00E9 and U+20AC give the octets 0xE9 and '?'.
    const std::size_t count = charCount < byteCount ? charCount : byteCount;
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = chars[i] <= kLastOctetChar ? static_cast<std::uint8_t>(chars[i]) : kUnmappable;
    }
    return count;
}

std::size_t TId8BitEncoding::GetCharCount(const std::uint8_t*, std::size_t byteCount) const {
    return byteCount;
}

std::size_t TId8BitEncoding::GetChars(const std::uint8_t* bytes, std::size_t byteCount,
                                      char16_t* chars, std::size_t charCount) const {
    const std::size_t count = byteCount < charCount ? byteCount : charCount;
    for (std::size_t i = 0; i < count; ++i) {
        // Each octet widens to the unit of the same value, so 0xE9 reads back as U+00E9.
        chars[i] = bytes[i];
    }
    return count;
}

IIdTextEncoding::IIdTextEncoding(TIdTextEncodingBase* encoding) : FEncoding(encoding) {
    if (FEncoding != nullptr) {
        // A relaxed increment is enough: the caller already holds the object through a live
        // reference, or the object is a fresh instance.
        FEncoding->FRefCount.fetch_add(1, std::memory_order_relaxed);
    }
}

IIdTextEncoding::IIdTextEncoding(const IIdTextEncoding& other) : IIdTextEncoding(other.FEncoding) {}

IIdTextEncoding::IIdTextEncoding(IIdTextEncoding&& other) noexcept
    : FEncoding(std::exchange(other.FEncoding, nullptr)) {}

// The by-value parameter has already taken the new reference. The old pointer leaves in `other`
// and is released when it dies, so self-assignment is harmless.
IIdTextEncoding& IIdTextEncoding::operator=(IIdTextEncoding other) noexcept {
    std::swap(FEncoding, other.FEncoding);
    return *this;
}

IIdTextEncoding::~IIdTextEncoding() {
    // fetch_sub returns the previous count, so 1 means this was the last reference. acq_rel makes
    // the other holders' writes visible before the delete.
    if (FEncoding != nullptr && FEncoding->FRefCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete FEncoding;
    }
}

IIdTextEncoding Get8BitEncoding(bool shared) {
    if (!shared) {
        return IIdTextEncoding(new TId8BitEncoding);
    }
    TIdTextEncodingBase* current = GId8BitEncoding.load(std::memory_order_acquire);
    if (current == nullptr) {
        auto* created = new TId8BitEncoding;
        // The count becomes 2 once the caller's reference is added. The global never gives up its
        // own reference, so the count never falls to 0.
        created->FRefCount.store(1, std::memory_order_relaxed);  // the global's own reference
        // On failure, compare_exchange_strong loads the winning pointer into `current`.
        if (GId8BitEncoding.compare_exchange_strong(current, created, std::memory_order_acq_rel)) {
            current = created;
        } else {
            delete created;  // another thread published first; `current` holds its instance
        }
    }
    return IIdTextEncoding(current);
}

TIdBytes TextToOctets(const std::u16string& text, const IIdTextEncoding& encoding) {
    if (text.empty()) {
        return {};
    }
    TIdBytes octets(encoding->GetByteCount(text.data(), text.size()));
    encoding->GetBytes(text.data(), text.size(), octets.data(), octets.size());
    return octets;
}
