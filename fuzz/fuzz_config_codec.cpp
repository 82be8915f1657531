// config.json through the whole codec: load, apply, save, reload. Whatever
// the file held, what was loaded saves, and the saved file loads back whole
// to the same settings.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "config/config_store.h"
#include "config/secret_store.h"
#include "fuzz_support.h"
#include "utils/text.h"

namespace {

namespace fs = std::filesystem;

// In memory where the system offers it: every save syncs the file to disk,
// which on a real disk would hold each run for milliseconds.
const fs::path& scratch_dir() {
  static const fs::path dir = [] {
    std::error_code missing;
    std::string name = fs::is_directory("/dev/shm", missing) ? "/dev/shm/quillet-fuzz-config-XXXXXX"
                                                             : "/tmp/quillet-fuzz-config-XXXXXX";
    if (!::mkdtemp(name.data()))
      quillet::fuzz::fail("no scratch directory");
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(scratch_dir(), ignored);
    });
    return fs::path(name);
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  fuzz::silence_printing();
  static KeyFileSecretStore secrets((scratch_dir() / "secret.key").string());
  const std::string path = (scratch_dir() / "config.json").string();
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  AppConfig loaded;
  load_config_file(path, secrets, loaded);
  if (!save_config_file(path, secrets, loaded))
    fuzz::fail("loaded settings could not be saved");
  AppConfig reloaded;
  if (load_config_file(path, secrets, reloaded) != ConfigLoadStatus::kLoaded)
    fuzz::fail("a saved file does not load whole");
  AppConfig expected = loaded;
  expected.adb_path = trim(loaded.adb_path);
  expected.tow_password = trim(loaded.tow_password);
  if (reloaded != expected)
    fuzz::fail("the reloaded settings differ from the saved ones");
  // The unloadable inputs were kept aside by the save: not wanted here.
  for (const auto& entry : fs::directory_iterator(scratch_dir())) {
    if (entry.path().filename().string().rfind("config.json.bad-", 0) == 0)
      fs::remove(entry.path());
  }
  return 0;
}
