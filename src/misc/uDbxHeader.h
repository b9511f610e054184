// The file header of an Outlook Express ".dbx" store: text and bytes only, no Windows header.
//
// Layout (little-endian 32-bit words): offset 0x00 the signature 0xFE12ADCF, 0x04 the kind of
// store (0x6F74FDC5 for a folder of messages, 0x6F74FDC6 for the folder list "Folders.dbx"),
// 0xC4 the number of entries of the message index, in a header of 0x24BC bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tnx {

constexpr size_t DBX_HEADER_SIZE = 0x24BC;
constexpr uint32_t DBX_SIGNATURE = 0xFE12ADCFu;
constexpr uint32_t DBX_KIND_MESSAGES = 0x6F74FDC5u;
constexpr size_t DBX_COUNT_OFFSET = 0xC4;

// The message count of a message store's header; false when the bytes are no such header (too
// short, another signature, or the folder list rather than a folder of messages).
bool DbxMessageCount(const unsigned char* data, size_t size, uint32_t& count);

}  // namespace tnx
