#pragma once

// Writes BER octets at the end of a message buffer, for the codec's encoders.
//
// Items are opened with Begin and closed with End once their content is written: the length goes
// in place then, so nested items need neither copies nor a second pass. Every write claims its
// octets first, and the claim grows the buffer when they do not fit, so the size set aside at the
// start is only a hint: a wrong one costs a reallocation, never a write out of bounds. The
// destructor cuts the buffer to what was written, so a caller reads the buffer only once its
// writer is gone.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "snmp/ber.h"
#include "snmp/oid.h"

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

    void Octet(std::uint8_t octet) { *Claim(1) = static_cast<char>(octet); }

    void Octets(std::string_view octets) {
        if (!octets.empty()) {
            std::memcpy(Claim(octets.size()), octets.data(), octets.size());
        }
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

    // One OBJECT IDENTIFIER sub-identifier; a value of 0 takes one octet, like 1.
    void SubId(std::uint32_t value) {
        if (value < kMoreFollows) {
            Octet(static_cast<std::uint8_t>(value));  // most arcs: one octet
            return;
        }
        const auto count =
            static_cast<std::size_t>((std::bit_width(value | 1U) + kSubIdBits - 1) / kSubIdBits);
        char* const at = Claim(count);
        for (std::size_t i = count; i > 0; --i) {
            const auto more = i == count ? 0U : kMoreFollows;
            at[i - 1] = static_cast<char>((value & 0x7F) | more);
            value >>= kSubIdBits;
        }
    }

    // Opens an item and returns where it starts, for End.
    std::size_t Begin(std::int32_t tag) {
        char* const at = Claim(2);
        at[0] = static_cast<char>(tag & 0xFF);
        at[1] = 0;  // room for a short-form length, widened by End when needed
        return Used() - 2;
    }

    // Closes the item that Begin returned `itemStart` for, with the length of all written since.
    void End(std::size_t itemStart) {
        const std::size_t length = Used() - itemStart - 2;
        if (length < kShortLengthLimit) {
            begin_[itemStart + 1] = static_cast<char>(length);
            return;
        }
        const std::size_t count = MinimalCount(length);
        Claim(count);  // the content moves up by `count` to make room for the long form
        char* const content = begin_ + itemStart + 2;
        std::memmove(content + count, content, length);
        begin_[itemStart + 1] = static_cast<char>(0x80 | count);
        PutBigEndian(content, length, count);
    }

    void Item(std::string_view content, std::int32_t tag) {
        Octet(static_cast<std::uint8_t>(tag & 0xFF));
        Length(content.size());
        Octets(content);
    }

    void SignedIntItem(std::int32_t value, std::int32_t tag) {
        if (value >= 0 && value < 0x80) {
            // The usual case in a header: one content octet.
            char* const at = Claim(3);
            at[0] = static_cast<char>(tag & 0xFF);
            at[1] = 1;
            at[2] = static_cast<char>(value);
            return;
        }
        const std::size_t item = Begin(tag);
        SignedInt(value);
        End(item);
    }

  private:
    // Big-endian octets of `value` without leading zero octets (0 gives one octet 00).
    void MinimalOctets(std::uint64_t value) {
        const std::size_t count = MinimalCount(value);
        PutBigEndian(Claim(count), value, count);
    }

    // Every octet beyond those already written is reached through here: makes room for `count`
    // octets, growing the buffer when they do not fit, and returns where they go.
    // The check is one comparison; growing, which is rare, stays out of line.
    char* Claim(std::size_t count) {
        if (static_cast<std::size_t>(end_ - next_) < count) [[unlikely]] {
            Grow(count);
        }
        char* const at = next_;
        next_ += count;
        return at;
    }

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

    void Grow(std::size_t count);

    std::string& out_;
    char* begin_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
};
