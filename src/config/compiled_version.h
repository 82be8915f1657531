#pragma once

namespace quillet {

// The version compiled into the programs (a release stamps version.txt beside them).
inline constexpr const char* kCompiledVersion = "v4.0-beta.261023";

}  // namespace quillet
