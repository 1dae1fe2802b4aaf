#pragma once

// Bounded reading of BER octets from a message buffer, shared by the codec's decoders.
//
// Positions count from 1, as everywhere in the codec, and may lie outside the buffer: hostile
// lengths move them there. Every fetch checks what remains before it touches the buffer, so no
// read ever leaves it, and positions are kept in 64 bits so that no advance can overflow.

#include <cstdint>
#include <limits>
#include <string_view>

class TOctetCursor {
  public:
    TOctetCursor(std::string_view buffer, std::int32_t position)
        : buffer_(buffer), position_(position) {}

    // The position as the callers' signed 32-bit integer; one that ran past that range stops at
    // its largest value, which still lies beyond any buffer.
    std::int32_t Position() const {
        constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
        return static_cast<std::int32_t>(position_ < kLargest ? position_ : kLargest);
    }

    // True when `count` octets starting at the position all lie inside the buffer.
    bool Has(std::uint64_t count) const {
        const auto size = static_cast<std::int64_t>(buffer_.size());
        return position_ >= 1 && position_ <= size + 1 &&
               count <= static_cast<std::uint64_t>(size + 1 - position_);
    }

    // Octets from the position to the end of the buffer, 0 when the position is outside it.
    std::uint64_t Remaining() const {
        const auto size = static_cast<std::int64_t>(buffer_.size());
        return position_ >= 1 && position_ <= size
                   ? static_cast<std::uint64_t>(size + 1 - position_)
                   : 0;
    }
    // The octets from the position on; callers check Remaining() first.
    const char* Here() const { return buffer_.data() + (position_ - 1); }
    void Skip(std::uint64_t count) { position_ += static_cast<std::int64_t>(count); }

    // The octet at the position, or 0 when the position is outside the buffer; advances by one
    // either way, which is how cut lengths and sub-identifiers end.
    std::uint8_t TakeOctetOrZero() {
        std::uint8_t octet = 0;
        if (Has(1)) {
            octet = static_cast<std::uint8_t>(buffer_[static_cast<std::size_t>(position_ - 1)]);
        }
        ++position_;
        return octet;
    }

    // Length octets: below 0x80 the length itself, else 0x80 plus a count of octets that follow,
    // read most significant first into 32 bits, so that only the last four count. Octets beyond
    // the buffer read as 0 and are still stepped over.
    std::uint32_t TakeLength() {
        const std::uint8_t first = TakeOctetOrZero();
        if (first < kLongLengthFlag) {
            return first;
        }
        std::uint32_t length = 0;
        for (int count = first & 0x7F; count > 0; --count) {
            length = (length << 8) | TakeOctetOrZero();
        }
        return length;
    }

    // The next `count` octets; callers check Has(count) first.
    std::string_view Take(std::uint64_t count) {
        const std::string_view taken(Here(), static_cast<std::size_t>(count));
        Skip(count);
        return taken;
    }

  private:
    static constexpr std::uint8_t kLongLengthFlag = 0x80;

    std::string_view buffer_;
    std::int64_t position_;
};
