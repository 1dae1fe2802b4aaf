#pragma once

// One SNMP version 1 message: header and PDU fields and the variable bindings, encoded into and
// decoded from a message buffer. Every value crosses this interface as text (see snmp/ber.h);
// each binding's value carries the tag of its item as type code (see snmp/item_reader.h).
//
// Decoding never fails: missing items leave their fields at 0 or empty and end the binding list.
// The record takes no lock; one thread uses it at a time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TBerWriter;
class TOctetCursor;

// One binding's value: its text and the type code it is encoded with (0: none given, treated as
// OCTET STRING). A decoded value also keeps its item's content octets as received, which the text
// of a number, an address or an identifier does not show; encoding ignores them.
struct TMIBValue {
    std::string Text;
    std::int32_t TypeCode = 0;
    std::string Octets;
};

class TMySNMPInfo {
  private:
    std::string fCommunity;

  protected:
    // The trap message: output of EncodeTrap, input of DecodeTrap.
    std::string Buffer;

  public:
    std::string Host;  // agent address as a dotted quad (a trap's agent-addr)
    std::uint16_t Port = 0;
    std::string Enterprise;  // dotted OID of a trap's enterprise
    std::int32_t GenTrap = 0;
    std::int32_t SpecTrap = 0;
    std::int32_t Version = 0;  // 0 for SNMP version 1
    std::int32_t PDUType = 0;  // PDU tag: 0xA0 GetRequest ... 0xA2 GetResponse ... 0xA4 Trap
    std::int32_t TimeTicks = 0;
    std::int32_t ID = 0;
    std::int32_t ErrorStatus = 0;
    std::int32_t ErrorIndex = 0;
    // Parallel by index; either may be longer when callers add to one directly. Operations that
    // pair them first pad MIBValue with empty entries of type code 0.
    std::vector<std::string> MIBOID;
    std::vector<TMIBValue> MIBValue;

    // Both lists empty, every other field 0 or empty; Port takes the low 16 bits of `myPort`.
    TMySNMPInfo(const std::string& community, std::int32_t myPort);
    virtual ~TMySNMPInfo() = default;
    TMySNMPInfo(const TMySNMPInfo&) = default;
    TMySNMPInfo(TMySNMPInfo&&) = default;
    TMySNMPInfo& operator=(const TMySNMPInfo&) = default;
    TMySNMPInfo& operator=(TMySNMPInfo&&) = default;

    // Zeroes Version, PDUType, ID, ErrorStatus and ErrorIndex, empties both lists and sets the
    // community, Host and Port. Enterprise, GenTrap, SpecTrap, TimeTicks and Buffer stay.
    void Clear(const std::string& community, const std::string& myHost, std::int32_t myPort);

    const std::string& Community() const { return fCommunity; }
    // A value that differs (octet by octet) first resets the message, keeping community, host and
    // port, then is stored; the present value changes nothing.
    void SetCommunity(const std::string& value);

    // Appends a binding. When MIBValue already holds an entry at the new name's index, that entry
    // is replaced rather than a new one appended.
    void MIBAdd(std::string mib, std::string value, std::int32_t valueType);
    // Removes binding `index`; raises EListError when MIBOID has no such entry.
    void MIBDelete(std::int32_t index);
    // The value of the first binding named `mib` (letter case ignored), or the empty text.
    std::string MIBGet(std::string_view mib);

    // Entry `idx` of MIBValue's texts, of MIBOID, of MIBValue's type codes (0 reads as 4). They do
    // not pad, and raise EListError for an index outside the list.
    std::string GetValue(std::int32_t idx) const;
    std::string GetValueOID(std::int32_t idx) const;
    std::int32_t GetValueType(std::int32_t idx) const;
    // The number of entries of MIBValue.
    std::int32_t ValueCount() const;

    // The request or response message; the record changes only by padding.
    std::string EncodeBuf();
    // Fills the record from a request or response message, adding its bindings.
    void DecodeBuf(std::string_view buffer);
    // Builds the trap message into Buffer. Always true.
    bool EncodeTrap();
    // Fills the record from the trap message held in Buffer. Always true.
    bool DecodeTrap();

  private:
    void MIBPad();
    std::size_t EstimatedSize() const;
    void WriteMessage(std::string& out, bool trap);
    void WriteVarBindList(TBerWriter& writer) const;
    std::int64_t DecodeHeader(TOctetCursor& cursor);
    void DecodeVarBinds(TOctetCursor& cursor, std::int64_t end);
};
