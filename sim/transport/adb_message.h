#pragma once

#include <cstdint>
#include <string>

namespace quillet::sim::transport {

// Message commands of the adb transport (the four ASCII letters, little-endian).
constexpr uint32_t kCnxn = 0x4E584E43;
constexpr uint32_t kOpen = 0x4E45504F;
constexpr uint32_t kOkay = 0x59414B4F;
constexpr uint32_t kWrte = 0x45545257;
constexpr uint32_t kClse = 0x45534C43;
constexpr uint32_t kAuth = 0x48545541;

constexpr uint32_t kProtocolVersion = 0x01000001;
// What the device announces it takes in one message.
constexpr uint32_t kDeviceMaxPayload = 256 * 1024;
constexpr size_t kHeaderSize = 24;

struct Message {
  uint32_t command = 0;
  uint32_t arg0 = 0;
  uint32_t arg1 = 0;
  std::string payload;
};

struct Header {
  uint32_t command = 0;
  uint32_t arg0 = 0;
  uint32_t arg1 = 0;
  uint32_t length = 0;
  uint32_t checksum = 0;
  uint32_t magic = 0;
};

// The header followed by the payload, with checksum and magic filled in.
std::string encode_message(const Message& message);

// Reads the six fields of a 24-byte header.
Header decode_header(const char* bytes);

// Empty when a payload of the header's length may follow; otherwise why the
// header cannot be trusted (unknown command, wrong magic, payload too large).
std::string header_problem(const Header& header, uint32_t max_payload);

// "CNXN", "OPEN"... or the command in hex when it is none of them.
std::string command_name(uint32_t command);

void put_u32(std::string& out, uint32_t value);
uint32_t get_u32(const char* bytes);

}  // namespace quillet::sim::transport
