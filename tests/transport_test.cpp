// The simulated device's side of the adb transport: message headers, service
// names and a stream's flow control, without sockets.
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "adb_message.h"
#include "device_services.h"
#include "platform/clock.h"
#include "scenario.h"
#include "service_request.h"
#include "sim_daemon.h"
#include "sim_device.h"
#include "tcp_socket.h"
#include "transport_stream.h"

#include <sys/resource.h>
#include <unistd.h>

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

TEST(TransportStreamTest, HoldsTheHostBackOnceItsWindowIsFull) {
  Wire wire;
  TransportStream stream(1, 2, 1024, wire.sender());
  const std::string chunk(64 * 1024, 'x');
  constexpr size_t kChunksInWindow = TransportStream::kInboxWindow / (64 * 1024);
  for (size_t i = 1; i < kChunksInWindow; ++i)
    EXPECT_EQ(stream.deliver(chunk), TransportStream::Delivery::kAcknowledge) << i;
  EXPECT_EQ(stream.deliver(chunk), TransportStream::Delivery::kHold);
  // A host that writes again before the device's OKAY breaks the protocol.
  EXPECT_EQ(stream.deliver(chunk), TransportStream::Delivery::kOverrun);
  EXPECT_EQ(wire.count(), 0u);
  std::string got;
  ASSERT_TRUE(stream.read_some(100, got));
  EXPECT_EQ(got.size(), 100u);
  // Read below the window: the owed OKAY goes out, once.
  const Message okay = wire.wait_for(1);
  EXPECT_EQ(okay.command, kOkay);
  EXPECT_EQ(okay.arg0, 1u);
  EXPECT_EQ(okay.arg1, 2u);
  ASSERT_TRUE(stream.read_some(100, got));
  EXPECT_EQ(wire.count(), 1u);
  EXPECT_EQ(stream.deliver(chunk), TransportStream::Delivery::kHold);
  // A read that wants more than the window holds lets the host go on.
  std::thread host([&] {
    wire.wait_for(2);
    stream.deliver(chunk);
  });
  ASSERT_TRUE(stream.read_exact(TransportStream::kInboxWindow + 64 * 1024, got));
  host.join();
}

// A host that keeps the flow control: one WRTE, then it waits for OKAY.
struct InstallHost {
  Wire wire;
  TransportStream stream{1, 2, 1024, wire.sender()};

  void stream_bytes(size_t total) {
    const std::string chunk(64 * 1024, 'p');
    size_t okays = 0;
    for (size_t sent = 0; sent < total; sent += chunk.size()) {
      if (stream.deliver(chunk.substr(0, std::min(chunk.size(), total - sent))) ==
          TransportStream::Delivery::kHold) {
        wire.wait_for(++okays);
      }
    }
  }
};

TEST(TransportServiceTest, AnInstallIsReadAsItComesAndItsSizeIsCapped) {
  auto scenario = sim::parse_scenario(R"({"scenes": {"a": {}}, "start": "a"})");
  auto clock = std::make_shared<VirtualClock>();
  SimDevice device(scenario, clock);
  std::vector<std::string> logged;
  ServiceContext context{device, *clock, [&](const std::string& line) { logged.push_back(line); }};

  // Eight megabytes through a window of a quarter: the host waits its turns.
  InstallHost host;
  const size_t size = 8 * 1024 * 1024;
  std::thread sender([&] { host.stream_bytes(size); });
  run_service(*parse_service("exec:cmd package install -S " + std::to_string(size)), host.stream,
              context);
  sender.join();
  EXPECT_EQ(logged.back(), "install: 8388608 B -> com.sim.installed");

  // A declared size past any package is refused before a byte is read.
  InstallHost greedy;
  run_service(*parse_service("exec:cmd package install -S 999999999999"), greedy.stream, context);
  EXPECT_EQ(greedy.wire.wait_for(1).payload, "Failure [INSTALL_FAILED_INSUFFICIENT_STORAGE]\n");
  EXPECT_NE(logged.back().find("install: refused 999999999999 B"), std::string::npos);
}

TEST(SimDaemonTest, BacksOffWhileAcceptFails) {
  const double waits[] = {0.0, 0.05, 0.1, 0.2, 0.4, 0.8, 1.6, 2.0, 2.0};
  for (int failures = 0; failures < 9; ++failures)
    EXPECT_DOUBLE_EQ(accept_backoff_seconds(failures), waits[failures]) << failures;
  EXPECT_DOUBLE_EQ(accept_backoff_seconds(1000), 2.0);
}

// In a child process: a listener with a client waiting, and no descriptor
// left to take it with. Exits 0 when accept reports the failure.
[[noreturn]] void accept_without_descriptors() {
  std::string error;
  auto listener = TcpListener::listen("127.0.0.1", 0, error);
  auto client = TcpSocket::connect_to("127.0.0.1", listener->port(), error);
  const int lowest_free = ::dup(0);
  ::close(lowest_free);
  rlimit limit{};
  limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(lowest_free);
  ::setrlimit(RLIMIT_NOFILE, &limit);
  std::string refused;
  auto accepted = listener->accept(2.0, &refused);
  std::fprintf(stderr, "accept: %s\n", refused.c_str());
  std::_Exit(!accepted && client && !refused.empty() ? 0 : 1);
}

TEST(SimDaemonDeathTest, AcceptOutOfDescriptorsIsAFailureNotAnIdlePoll) {
  EXPECT_EXIT(accept_without_descriptors(), ::testing::ExitedWithCode(0), "accept: .+");
}

}  // namespace
}  // namespace quillet::sim::transport
