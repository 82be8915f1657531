#pragma once

namespace quillet {

// The Android key codes the scripts press, by name.
inline constexpr const char* kKeyBack = "4";
inline constexpr const char* kKeyEnter = "66";
inline constexpr const char* kKeyDelete = "67";

}  // namespace quillet
