#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "transport/id_bytes.h"

class IIdTextEncoding;

// Implementation of a text encoding between 16-bit code units and octets. Instances are
// reference-counted through IIdTextEncoding and freed with their last reference.
class TIdTextEncodingBase {
  public:
    virtual ~TIdTextEncodingBase() = default;
    TIdTextEncodingBase(const TIdTextEncodingBase&) = delete;
    TIdTextEncodingBase& operator=(const TIdTextEncodingBase&) = delete;

    virtual std::size_t GetByteCount(const char16_t* chars, std::size_t charCount) const = 0;
    // Writes the octets of charCount units into `bytes` (room for byteCount); returns the count.
    virtual std::size_t GetBytes(const char16_t* chars, std::size_t charCount, std::uint8_t* bytes,
                                 std::size_t byteCount) const = 0;
    virtual std::size_t GetCharCount(const std::uint8_t* bytes, std::size_t byteCount) const = 0;
    virtual std::size_t GetChars(const std::uint8_t* bytes, std::size_t byteCount, char16_t* chars,
                                 std::size_t charCount) const = 0;
    virtual std::size_t GetMaxByteCount(std::size_t charCount) const = 0;
    virtual std::size_t GetMaxCharCount(std::size_t byteCount) const = 0;
    virtual TIdBytes GetPreamble() const = 0;

    bool IsSingleByte() const { return FIsSingleByte; }
    int MaxCharSize() const { return FMaxCharSize; }

  protected:
    TIdTextEncodingBase(bool isSingleByte, int maxCharSize)
        : FIsSingleByte(isSingleByte), FMaxCharSize(maxCharSize) {}

  private:
    friend class IIdTextEncoding;
    friend IIdTextEncoding Get8BitEncoding(bool shared);

    std::atomic<int> FRefCount{0};
    bool FIsSingleByte;
    int FMaxCharSize;
};

// One octet per code unit: the unit's value up to 255, "?" above; octets read back as the
// character of the same value.
class TId8BitEncoding : public TIdTextEncodingBase {
  public:
    TId8BitEncoding() : TIdTextEncodingBase(true, 1) {}

    std::size_t GetByteCount(const char16_t* chars, std::size_t charCount) const override;
    std::size_t GetBytes(const char16_t* chars, std::size_t charCount, std::uint8_t* bytes,
                         std::size_t byteCount) const override;
    std::size_t GetCharCount(const std::uint8_t* bytes, std::size_t byteCount) const override;
    std::size_t GetChars(const std::uint8_t* bytes, std::size_t byteCount, char16_t* chars,
                         std::size_t charCount) const override;
    std::size_t GetMaxByteCount(std::size_t charCount) const override { return charCount; }
    std::size_t GetMaxCharCount(std::size_t byteCount) const override { return byteCount; }
    TIdBytes GetPreamble() const override { return {}; }
};

// A counted reference to an encoding, copyable by value; counts change atomically, so copies may
// live on several threads.
class IIdTextEncoding {
  public:
    IIdTextEncoding() = default;
    // Takes a reference on `encoding` (a new instance or one already referenced).
    explicit IIdTextEncoding(TIdTextEncodingBase* encoding);
    IIdTextEncoding(const IIdTextEncoding& other);
    IIdTextEncoding(IIdTextEncoding&& other) noexcept;
    IIdTextEncoding& operator=(IIdTextEncoding other) noexcept;
    ~IIdTextEncoding();

    TIdTextEncodingBase* Get() const { return FEncoding; }
    TIdTextEncodingBase* operator->() const { return FEncoding; }
    explicit operator bool() const { return FEncoding != nullptr; }

  private:
    TIdTextEncodingBase* FEncoding = nullptr;
};

// true: the process's shared 8-bit encoding, created on the first request and kept until the
// process ends; false: a new instance referenced by the caller alone.
IIdTextEncoding Get8BitEncoding(bool shared = true);

// The octets of the text in that encoding; the empty text gives an empty array.
TIdBytes TextToOctets(const std::u16string& text, const IIdTextEncoding& encoding);
