// The simulated device's side of the adb transport: message headers, service
// names and a stream's flow control, without sockets.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "adb_message.h"
#include "device_services.h"
#include "service_request.h"
#include "transport_stream.h"

namespace quillet::sim::transport {
namespace {

Header header_of(const Message& message) {
  return decode_header(encode_message(message).data());
}

TEST(TransportMessageTest, EncodesAndChecksHeaders) {
  const Header open = header_of({kOpen, 5, 0, std::string("sync:") + '\0'});
  EXPECT_EQ(open.command, kOpen);
  EXPECT_EQ(open.arg0, 5u);
  EXPECT_EQ(open.length, 6u);
  EXPECT_EQ(open.checksum, static_cast<uint32_t>('s' + 'y' + 'n' + 'c' + ':'));
  EXPECT_EQ(header_problem(open, kDeviceMaxPayload), "");

  Header bad_magic = open;
  bad_magic.magic ^= 1;
  Header unknown = open;
  unknown.command = 0x12345678;
  unknown.magic = ~unknown.command;
  Header big = header_of({kWrte, 1, 2, {}});
  big.length = kDeviceMaxPayload + 1;
  Header largest = big;
  largest.length = kDeviceMaxPayload;
  EXPECT_EQ(header_problem(bad_magic, kDeviceMaxPayload), "wrong magic for OPEN");
  EXPECT_EQ(header_problem(unknown, kDeviceMaxPayload), "unknown command 0x12345678");
  EXPECT_EQ(header_problem(big, kDeviceMaxPayload),
            "WRTE payload of 262145 bytes exceeds the 262144 announced");
  EXPECT_EQ(header_problem(largest, kDeviceMaxPayload), "");
}

TEST(TransportServiceTest, NamesTheServicesTheClientOpens) {
  struct Case {
    std::string name;
    bool known;
    ServiceKind kind;
    std::string command;
    uint64_t size;
  };
  const Case cases[] = {
      {"shell,v2,TERM=xterm,raw:input tap 1 2", true, ServiceKind::kShellV2, "input tap 1 2", 0},
      {"shell,raw,v2:echo a:b", true, ServiceKind::kShellV2, "echo a:b", 0},
      {"shell:ls", true, ServiceKind::kShell, "ls", 0},
      {"shell,raw:ls", true, ServiceKind::kShell, "ls", 0},
      {"exec:screencap '-p'", true, ServiceKind::kExec, "screencap '-p'", 0},
      {"exec:cmd package 'install' -S 1234", true, ServiceKind::kInstall,
       "cmd package 'install' -S 1234", 1234},
      {"exec:cmd package 'install' -S many", true, ServiceKind::kExec,
       "cmd package 'install' -S many", 0},
      {std::string("sync:") + '\0', true, ServiceKind::kSync, "", 0},
      {"shellx:ls", false, {}, "", 0},
      {"reboot:", false, {}, "", 0},
      {"jdwp", false, {}, "", 0},
      {std::string("shell:a") + '\0' + "b", false, {}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = parse_service(c.name);
    ASSERT_EQ(request.has_value(), c.known);
    if (!request)
      continue;
    EXPECT_EQ(request->kind, c.kind);
    EXPECT_EQ(request->command, c.command);
    EXPECT_EQ(request->install_size, c.size);
  }
}

TEST(TransportServiceTest, TellsTheKeyboardPackageByItsManifest) {
  std::string wide;
  for (char c : std::string("com.android.adbkeyboard"))
    wide += std::string(1, c) + '\0';
  EXPECT_EQ(package_in_apk("PK..." + wide + "..."), "com.android.adbkeyboard");
  EXPECT_EQ(package_in_apk("PK...com.android.AdbKeyboard..."), "com.android.adbkeyboard");
  EXPECT_EQ(package_in_apk("PK...com.example.game..."), "com.sim.installed");
  EXPECT_EQ(shell_packet(kShellExit, "\x7f"), std::string("\x03\x01\x00\x00\x00\x7f", 6));
}

// Records what a stream sends, so a test can wait for each message.
struct Wire {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Message> sent;

  TransportStream::Sender sender() {
    return [this](const Message& message) {
      std::lock_guard<std::mutex> lock(mutex);
      sent.push_back(message);
      changed.notify_all();
      return true;
    };
  }
  Message wait_for(size_t count) {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return sent.size() >= count; });
    return sent[count - 1];
  }
  size_t count() {
    std::lock_guard<std::mutex> lock(mutex);
    return sent.size();
  }
};

TEST(TransportStreamTest, KeepsOneWriteInFlightAndSplitsAtThePeersLimit) {
  Wire wire;
  TransportStream stream(3, 9, 4, wire.sender());
  std::thread service([&] {
    EXPECT_TRUE(stream.write("abcdefghij"));
    stream.finish();
  });
  EXPECT_EQ(wire.wait_for(1).payload, "abcd");
  // Nothing more goes out until the host acknowledges.
  EXPECT_EQ(wire.count(), 1u);
  stream.peer_ready();
  EXPECT_EQ(wire.wait_for(2).payload, "efgh");
  stream.peer_ready();
  const Message last = wire.wait_for(3);
  EXPECT_EQ(last.payload, "ij");
  EXPECT_EQ(last.arg0, 3u);
  EXPECT_EQ(last.arg1, 9u);
  EXPECT_EQ(wire.count(), 3u);  // the close waits for the last acknowledgement too
  stream.peer_ready();
  EXPECT_EQ(wire.wait_for(4).command, kClse);
  service.join();
}

TEST(TransportStreamTest, ReadsAcrossDeliveriesAndEndsWhenTheHostCloses) {
  Wire wire;
  TransportStream stream(1, 2, 1024, wire.sender());
  stream.deliver("SEN");
  stream.deliver("D\x05");
  std::string got;
  ASSERT_TRUE(stream.read_exact(4, got));
  EXPECT_EQ(got, "SEND");
  std::thread host([&] { stream.peer_closed(); });
  EXPECT_FALSE(stream.read_exact(8, got));  // only one byte ever came
  host.join();
  EXPECT_FALSE(stream.write("late"));
  stream.finish();
  EXPECT_EQ(wire.count(), 0u);  // no write and no close after the host closed
}

}  // namespace
}  // namespace quillet::sim::transport
