#pragma once

// Writes BER octets at the end of a message buffer, for the codec's encoders.
//
// Items are opened with Begin and closed with End once their content is written: the length goes
// in place then, so nested items need neither copies nor a second pass. The octets go straight
// into the buffer's storage through raw pointers, and the buffer grows only when a write needs
// more room than was set aside. The destructor cuts the buffer to what was written, so a caller
// reads the buffer only once its writer is gone.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "snmp/ber.h"

class TBerWriter {
  public:
    // Appends to `out`; `expectedSize` is room to set aside for what will be written.
    TBerWriter(std::string& out, std::size_t expectedSize) : out_(out) {
        const std::size_t used = out_.size();
        out_.resize(used + expectedSize);
        Rebase(used);
    }
    ~TBerWriter() { out_.resize(Used()); }
    TBerWriter(const TBerWriter&) = delete;
    TBerWriter& operator=(const TBerWriter&) = delete;

    // Room for `count` more octets at Next().
    void Ensure(std::size_t count) {
        if (static_cast<std::size_t>(end_ - next_) < count) {
            Grow(count);
        }
    }
    // Where the next octet goes; callers Ensure room first and Advance past what they wrote.
    char* Next() { return next_; }
    void Advance(std::size_t count) { next_ += count; }

    void Octet(std::uint8_t octet) {
        Ensure(1);
        *next_++ = static_cast<char>(octet);
    }

    void Octets(std::string_view octets) {
        Ensure(octets.size());
        if (!octets.empty()) {
            std::memcpy(next_, octets.data(), octets.size());
            next_ += octets.size();
        }
    }

    // Big-endian octets of `value` without leading zero octets (0 gives one octet 00).
    void MinimalOctets(std::uint64_t value) {
        const std::size_t count = MinimalCount(value);
        Ensure(count);
        PutBigEndian(next_, value, count);
        next_ += count;
    }

    // Length octets: one below 128, else 0x80 plus the count of the octets that follow.
    void Length(std::uint64_t length) {
        if (length < kShortLengthLimit) {
            Octet(static_cast<std::uint8_t>(length));
            return;
        }
        Octet(static_cast<std::uint8_t>(0x80 | MinimalCount(length)));
        MinimalOctets(length);
    }

    // INTEGER content: a sign octet in front of a positive value whose first octet has bit 7
    // set; a negative value as the four octets of its 32-bit pattern.
    void SignedInt(std::int32_t value) {
        const auto pattern = static_cast<std::uint32_t>(value);
        if (value >= 0 && (pattern >> ((MinimalCount(pattern) - 1) * 8)) & 0x80) {
            Octet(0);
        }
        MinimalOctets(pattern);
    }

    // Counter, Gauge and TimeTicks content: the 32-bit pattern, with no sign octet.
    void UnsignedInt(std::int32_t value) { MinimalOctets(static_cast<std::uint32_t>(value)); }

    // Opens an item and returns where it starts, for End.
    std::size_t Begin(std::int32_t tag) {
        Ensure(2);
        next_[0] = static_cast<char>(tag & 0xFF);
        next_[1] = 0;  // room for a short-form length, widened by End when needed
        next_ += 2;
        return Used() - 2;
    }

    void End(std::size_t itemStart) {
        const std::size_t length = Used() - itemStart - 2;
        if (length < kShortLengthLimit) {
            begin_[itemStart + 1] = static_cast<char>(length);
            return;
        }
        const std::size_t count = MinimalCount(length);
        Ensure(count);
        char* content = begin_ + itemStart + 2;
        std::memmove(content + count, content, length);
        begin_[itemStart + 1] = static_cast<char>(0x80 | count);
        PutBigEndian(content, length, count);
        next_ += count;
    }

    void Item(std::string_view content, std::int32_t tag) {
        Octet(static_cast<std::uint8_t>(tag & 0xFF));
        Length(content.size());
        Octets(content);
    }

    void SignedIntItem(std::int32_t value, std::int32_t tag) {
        if (value >= 0 && value < 0x80) {
            // The usual case in a header: one content octet.
            Ensure(3);
            next_[0] = static_cast<char>(tag & 0xFF);
            next_[1] = 1;
            next_[2] = static_cast<char>(value);
            next_ += 3;
            return;
        }
        const std::size_t item = Begin(tag);
        SignedInt(value);
        End(item);
    }

  private:
    static std::size_t MinimalCount(std::uint64_t value) {
        return value == 0 ? 1 : (static_cast<std::size_t>(std::bit_width(value)) + 7) / 8;
    }

    static void PutBigEndian(char* at, std::uint64_t value, std::size_t count) {
        for (std::size_t i = count; i > 0; --i) {
            at[i - 1] = static_cast<char>(value & 0xFF);
            value >>= 8;
        }
    }

    std::size_t Used() const { return static_cast<std::size_t>(next_ - begin_); }

    void Rebase(std::size_t used) {
        begin_ = out_.data();
        next_ = begin_ + used;
        end_ = begin_ + out_.size();
    }

    void Grow(std::size_t count) {
        const std::size_t used = Used();
        out_.resize(std::max(out_.size() * 2, used + count));
        Rebase(used);
    }

    std::string& out_;
    char* begin_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};
