#include "device_shell.h"

#include <gtest/gtest.h>

namespace quillet::sim {
namespace {

using Words = std::vector<std::string>;

// Runs a line, recording the argument vectors the tools received.
struct Recorder {
  std::vector<Words> calls;
  ShellReply run(const std::string& line) {
    return run_command_line(
        line,
        [this](const Words& argv) -> ShellReply {
          calls.push_back(argv);
          if (argv[0] == "false")
            return {"", "nope\n", 1};
          if (argv[0] == "say")
            return {"out\n", "err\n", 0};
          return {"", "", 0};
        },
        [](const std::string& pattern) {
          Words matches;
          for (const char* path : {"/dev/input/event0", "/dev/input/event2", "/sdcard/a.png"}) {
            if (glob_match(pattern, path))
              matches.push_back(path);
          }
          return matches;
        });
  }
};

TEST(DeviceShellTest, SplitsWordsAsAShellDoes) {
  struct Case {
    std::string line;
    Words words;
  };
  std::vector<Case> cases = {
      {"input text hello world", {"input", "text", "hello", "world"}},
      {"input text 'hello world'", {"input", "text", "hello world"}},
      {"am broadcast --es msg \"say \\\"hi\\\"\"",
       {"am", "broadcast", "--es", "msg", "say \"hi\""}},
      {"screencap '-p'", {"screencap", "-p"}},
      {"echo 'it'\\''s'", {"echo", "it's"}},
      {"echo a\\ b   c", {"echo", "a b", "c"}},
      {"echo 你好", {"echo", "你好"}},
      {"ls /dev/input/event*", {"ls", "/dev/input/event0", "/dev/input/event2"}},
      {"ls '/dev/input/event*'", {"ls", "/dev/input/event*"}},
      {"ls /data/*", {"ls", "/data/*"}},
  };
  for (const auto& c : cases) {
    Recorder r;
    r.run(c.line);
    ASSERT_EQ(r.calls.size(), 1u) << c.line;
    EXPECT_EQ(r.calls[0], c.words) << c.line;
  }
}

TEST(DeviceShellTest, JoinersAndRedirections) {
  Recorder r;
  ShellReply reply = r.run("say && false && say ; say 2>/dev/null");
  EXPECT_EQ(r.calls.size(), 3u);
  EXPECT_EQ(reply.out, "out\nout\n");
  EXPECT_EQ(reply.err, "err\nnope\n");
  EXPECT_EQ(reply.exit_code, 0);

  Recorder failing;
  EXPECT_EQ(failing.run("false || say").exit_code, 0);
  EXPECT_EQ(failing.run("say >/dev/null 2>&1").out, "");
  EXPECT_EQ(failing.run("say 2>&1").out, "out\nerr\n");
  EXPECT_EQ(failing.run("false 2>/dev/null").exit_code, 1);
}

TEST(DeviceShellTest, SyntaxErrorsAreTheShellsOwn) {
  for (const char* line : {"echo 'open", "echo \"open", "&& echo", "echo a &&"}) {
    Recorder r;
    ShellReply reply = r.run(line);
    EXPECT_EQ(reply.exit_code, 1) << line;
    EXPECT_EQ(reply.err.rfind("/system/bin/sh: syntax error", 0), 0u) << reply.err;
    EXPECT_TRUE(r.calls.empty());
  }
}

TEST(DeviceShellTest, GlobMatching) {
  EXPECT_TRUE(glob_match("/dev/input/event*", "/dev/input/event12"));
  EXPECT_TRUE(glob_match("*.png", "a.png"));
  EXPECT_TRUE(glob_match("a?c", "abc"));
  EXPECT_FALSE(glob_match("a?c", "ac"));
  EXPECT_FALSE(glob_match("/dev/input/event*", "/dev/input/mice"));
  EXPECT_TRUE(glob_match("*", ""));
}

}  // namespace
}  // namespace quillet::sim
