// quillet-simdevice against hosts that misbehave, leave early or come at once.
#include <future>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "adb_message.h"
#include "device_services.h"
#include "e2e_fixture.h"
#include "support/raw_adb_client.h"

namespace quillet::e2e {
namespace {

using namespace sim::transport;
using ::testing::HasSubstr;

// The device still answers the real client.
bool adb_still_served(AdbTestbed& bed) {
  return bed.adb({"-s", bed.serial(), "shell", "echo", "still here"}).out == "still here\n";
}

// What a shell,v2 command printed on stdout, read from a raw stream.
std::string shell_v2_stdout(RawAdbClient& client, uint32_t local_id) {
  std::string stream;
  for (;;) {
    auto message = client.read();
    if (!message || message->command == kClse)
      break;
    if (message->command == kWrte) {
      stream += message->payload;
      client.send({kOkay, local_id, message->arg0, {}});
    }
  }
  std::string out;
  for (size_t at = 0; at + 5 <= stream.size();) {
    const uint32_t length = get_u32(stream.data() + at + 1);
    if (stream[at] == kShellStdout)
      out += stream.substr(at + 5, length);
    at += 5 + length;
  }
  return out;
}

TEST_F(E2eTest, BadInputClosesOnlyThatConnection) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  struct Case {
    const char* name;
    bool handshake_first;
    std::string bytes;
    const char* logged;
  };
  Message open{kOpen, 1, 0, std::string("shell,v2,raw:echo hi") + '\0'};
  std::string wrong_magic = encode_message(open);
  wrong_magic[20] ^= 0x5A;
  // A well-formed WRTE header that claims 512 KiB, twice what the device takes.
  std::string oversized;
  for (uint32_t field : {kWrte, 1u, 1u, 512u * 1024u, 0u, kWrte ^ 0xFFFFFFFFu})
    put_u32(oversized, field);
  const Case cases[] = {
      {"malformed header", true, std::string(24, 'x'), "closed: bad input: unknown command"},
      {"wrong magic", true, wrong_magic, "closed: bad input: wrong magic for OPEN"},
      {"payload larger than announced", true, oversized,
       "closed: bad input: WRTE payload of 524288 bytes exceeds the 262144 announced"},
      {"open before the handshake", false, encode_message(open),
       "closed: bad input: OPEN before the handshake"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawAdbClient client;
    ASSERT_TRUE(client.connect(bed->daemon_port()));
    if (c.handshake_first) {
      ASSERT_TRUE(client.handshake());
    }
    ASSERT_TRUE(client.send_bytes(c.bytes));
    EXPECT_TRUE(client.closed_by_peer());
    EXPECT_TRUE(bed->daemon().wait_for_output(c.logged, 5));
    EXPECT_TRUE(adb_still_served(*bed));
  }

  // An unknown service refuses that stream; the connection goes on serving.
  RawAdbClient client;
  ASSERT_TRUE(client.connect(bed->daemon_port()));
  ASSERT_TRUE(client.handshake());
  ASSERT_TRUE(client.send({kOpen, 7, 0, std::string("frobnicate:now") + '\0'}));
  auto refused = client.read();
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->command, kClse);
  EXPECT_EQ(refused->arg1, 7u);
  EXPECT_TRUE(bed->daemon().wait_for_output("refused unknown service 'frobnicate:now'", 5));
  ASSERT_TRUE(client.send(open));
  auto accepted = client.read();
  ASSERT_TRUE(accepted);
  EXPECT_EQ(accepted->command, kOkay);
  EXPECT_EQ(shell_v2_stdout(client, 1), "hi\n");
}

TEST_F(E2eTest, AHostLeavingMidStreamLeavesTheDaemonServing) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  {
    RawAdbClient client;
    ASSERT_TRUE(client.connect(bed->daemon_port()));
    ASSERT_TRUE(client.handshake());
    ASSERT_TRUE(client.send({kOpen, 3, 0, std::string("exec:screencap -p") + '\0'}));
    auto okay = client.read();
    ASSERT_TRUE(okay && okay->command == kOkay);
    auto first = client.read();
    ASSERT_TRUE(first && first->command == kWrte);
    EXPECT_LT(first->payload.size(), 1426952u);  // only part of the capture
    client.close();  // without acknowledging: the rest of the capture has nowhere to go
  }
  EXPECT_TRUE(bed->daemon().wait_for_output("closed: the host closed the connection", 5));
  ProcessResult capture = bed->adb({"-s", bed->serial(), "exec-out", "screencap", "-p"});
  EXPECT_TRUE(capture.ok());
  EXPECT_EQ(capture.out.substr(1, 3), "PNG");
}

TEST_F(E2eTest, SeveralHostsAreServedAtOnce) {
  ASSERT_TRUE(start(demo_scenario())) << bed->failure();
  auto raw_host = [this](int number) {
    RawAdbClient client;
    if (!client.connect(bed->daemon_port()) || !client.handshake())
      return std::string("no handshake");
    const std::string command = "shell,v2,raw:echo host " + std::to_string(number);
    client.send({kOpen, 1, 0, command + '\0'});
    auto okay = client.read();
    if (!okay || okay->command != kOkay)
      return std::string("not opened");
    return shell_v2_stdout(client, 1);
  };
  auto capture = [this] {
    return bed->adb({"-s", bed->serial(), "exec-out", "screencap", "-p"}).out.size();
  };
  std::vector<std::future<std::string>> hosts;
  std::vector<std::future<size_t>> captures;
  for (int i = 0; i < 3; ++i) {
    hosts.push_back(std::async(std::launch::async, raw_host, i));
    captures.push_back(std::async(std::launch::async, capture));
  }
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(hosts[i].get(), "host " + std::to_string(i) + "\n");
    EXPECT_GT(captures[i].get(), 100000u);
  }
  // Each raw host had a connection of its own, beside the adb server's one.
  EXPECT_THAT(bed->daemon().output(), HasSubstr("[conn 4] connected from"));
}

}  // namespace
}  // namespace quillet::e2e
