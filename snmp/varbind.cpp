/*
 * Writes the two items of one variable binding into a TBerWriter: each encoder first puts the name
 * through WriteName, then adds one value item in its own form. The caller opens and closes the
 * binding's SEQUENCE around the call, so bindings come out in the order the calls are made.
 */
#include "snmp/varbind.h"

#include "snmp/ber_writer.h"
#include "snmp/ip_address.h"
#include "snmp/item_reader.h"
#include "snmp/oid.h"

namespace {

void WriteName(TBerWriter& writer, std::string_view name) {
    const std::size_t item = writer.Begin(kObjectIdTag);
    WriteOidTextToBer(writer, name);
    writer.End(item);
}

}  // namespace

void EncodeIntVarBind(TBerWriter& writer, std::string_view name, std::int32_t value,
                      std::int32_t tag) {
    WriteName(writer, name);
    writer.SignedIntItem(value, tag);
}

void EncodeUIntVarBind(TBerWriter& writer, std::string_view name, std::int32_t value,
                       std::int32_t tag) {
    WriteName(writer, name);
    // Begin returns a mark that End needs in order to fill in the item's length once the unsigned
    // content is written, so the two calls must pair around it.
    const std::size_t item = writer.Begin(tag);
    writer.UnsignedInt(value);
    writer.End(item);
}

void EncodeOidVarBind(TBerWriter& writer, std::string_view name, std::string_view value) {
    WriteName(writer, name);
    const std::size_t item = writer.Begin(kObjectIdTag);
    WriteOidTextToBer(writer, value);
    writer.End(item);
}

void EncodeIpVarBind(TBerWriter& writer, std::string_view name, std::string_view value) {
    WriteName(writer, name);
    const std::size_t item = writer.Begin(kIpAddressTag);
    WriteIpTextToOctets(writer, value);
    writer.End(item);
}

void EncodeNullVarBind(TBerWriter& writer, std::string_view name) {
    WriteName(writer, name);
    writer.Item({}, kNullTag);
}

void EncodeRawVarBind(TBerWriter& writer, std::string_view name, std::string_view value,
                      std::int32_t tag) {
    WriteName(writer, name);
    writer.Item(value, tag);
}
