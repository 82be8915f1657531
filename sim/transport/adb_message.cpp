#include "adb_message.h"

#include <cstdio>

namespace quillet::sim::transport {

void put_u32(std::string& out, uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out += static_cast<char>((value >> shift) & 0xFF);
}

uint32_t get_u32(const char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i)
    value = (value << 8) | static_cast<unsigned char>(bytes[i]);
  return value;
}

std::string encode_message(const Message& message) {
  uint32_t checksum = 0;
  for (char c : message.payload)
    checksum += static_cast<unsigned char>(c);
  std::string out;
  out.reserve(kHeaderSize + message.payload.size());
  put_u32(out, message.command);
  put_u32(out, message.arg0);
  put_u32(out, message.arg1);
  put_u32(out, static_cast<uint32_t>(message.payload.size()));
  put_u32(out, checksum);
  put_u32(out, message.command ^ 0xFFFFFFFFu);
  out += message.payload;
  return out;
}

Header decode_header(const char* bytes) {
  Header header;
  header.command = get_u32(bytes);
  header.arg0 = get_u32(bytes + 4);
  header.arg1 = get_u32(bytes + 8);
  header.length = get_u32(bytes + 12);
  header.checksum = get_u32(bytes + 16);
  header.magic = get_u32(bytes + 20);
  return header;
}

std::string command_name(uint32_t command) {
  switch (command) {
    case kCnxn:
      return "CNXN";
    case kOpen:
      return "OPEN";
    case kOkay:
      return "OKAY";
    case kWrte:
      return "WRTE";
    case kClse:
      return "CLSE";
    case kAuth:
      return "AUTH";
    default: {
      char text[16];
      std::snprintf(text, sizeof text, "0x%08X", command);
      return text;
    }
  }
}

std::string header_problem(const Header& header, uint32_t max_payload) {
  const std::string name = command_name(header.command);
  if (name.rfind("0x", 0) == 0)
    return "unknown command " + name;
  if (header.magic != (header.command ^ 0xFFFFFFFFu))
    return "wrong magic for " + name;
  if (header.length > max_payload) {
    return name + " payload of " + std::to_string(header.length) + " bytes exceeds the " +
           std::to_string(max_payload) + " announced";
  }
  return {};
}

}  // namespace quillet::sim::transport
