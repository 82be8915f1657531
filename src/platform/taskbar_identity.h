#pragma once

#include <string>

namespace quillet {

// Gives the process its own taskbar identity so that its windows group under
// the program's icon. Only Windows has such a thing; elsewhere it does nothing.
// Gives true when the identity was set.
bool set_taskbar_identity(const std::string& app_id);

}  // namespace quillet
