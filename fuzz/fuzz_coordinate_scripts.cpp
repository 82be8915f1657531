// A coordinate-script file as the executor loads it.
#include "fuzz_support.h"
#include "scripts/coordinate_script_executor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quillet;
  std::vector<std::string> names;
  std::map<std::string, CoordinateScriptExecutor::Json> scripts;
  try {
    read_script_table(fuzz::text_of(data, size), names, scripts);
  } catch (const std::exception&) {
    // A file that fails to load; what came before the failure stays.
  }
  if (names.size() != scripts.size())
    fuzz::fail("the name order and the table disagree");
  for (const std::string& name : names) {
    auto found = scripts.find(name);
    if (found == scripts.end() || !found->second.is_object())
      fuzz::fail("a listed name without its script object");
    is_quiet_script_name(name);
  }
  return 0;
}
