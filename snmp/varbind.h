#pragma once

// Varbind encoders, internal to the codec. Each writes the name item (the dotted OID `name` as an
// OBJECT IDENTIFIER) followed by the value item, without the enclosing SEQUENCE.

#include <cstdint>
#include <string_view>

class TBerWriter;

// Value: EncodeSignedInt of `value` under `tag` (INTEGER).
void EncodeIntVarBind(TBerWriter& writer, std::string_view name, std::int32_t value,
                      std::int32_t tag);
// Value: EncodeUnsignedInt of `value` under `tag` (Counter, Gauge, TimeTicks).
void EncodeUIntVarBind(TBerWriter& writer, std::string_view name, std::int32_t value,
                       std::int32_t tag);
// Value: the dotted OID `value` as an OBJECT IDENTIFIER.
void EncodeOidVarBind(TBerWriter& writer, std::string_view name, std::string_view value);
// Value: the dotted quad `value` as an IpAddress.
void EncodeIpVarBind(TBerWriter& writer, std::string_view name, std::string_view value);
// Value: NULL (05 00).
void EncodeNullVarBind(TBerWriter& writer, std::string_view name);
// Value: the octets of `value` as they stand, under `tag`.
void EncodeRawVarBind(TBerWriter& writer, std::string_view name, std::string_view value,
                      std::int32_t tag);
