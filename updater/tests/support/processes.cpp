#include "support/processes.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace quillet::updater::testing {

namespace fs = std::filesystem;

BlockedChild start_blocked_child() {
  // Close-on-exec, so that no other child (the updater under test) holds the
  // writing end open; the dup onto the child's standard input clears the flag.
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0)
    return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
  posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
  const char* argv[] = {"/bin/sh", "-c", "read line", nullptr};
  pid_t pid = -1;
  int error = posix_spawn(&pid, "/bin/sh", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_ends[0]);
  if (error != 0) {
    close(pipe_ends[1]);
    return {};
  }
  return {pid, pipe_ends[1]};
}

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
  std::vector<std::string> variables = environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    variables.emplace_back(*entry);  // earlier entries win for getenv
  std::vector<char*> env_pointers, arg_pointers;
  for (std::string& variable : variables)
    env_pointers.push_back(variable.data());
  env_pointers.push_back(nullptr);
  std::vector<std::string> args = argv;
  for (std::string& arg : args)
    arg_pointers.push_back(arg.data());
  arg_pointers.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, args[0].c_str(), nullptr, nullptr, arg_pointers.data(),
                  env_pointers.data()) != 0)
    return -1;
  return pid;
}

int wait_exit_status(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

bool wait_for_file(const fs::path& file, std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!fs::exists(file)) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

void write_script(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << body;
  fs::permissions(path, static_cast<fs::perms>(0755));
}

std::string marker_script(const fs::path& marker, const std::string& tag) {
  const std::string target = marker.string();
  return "#!/bin/sh\n"
         "{ echo " +
         tag + "; pwd; echo $$; cut -d' ' -f6 /proc/$$/stat; } > '" + target +
         ".tmp'\n"
         "mv '" +
         target + ".tmp' '" + target + "'\n";
}

}  // namespace quillet::updater::testing
