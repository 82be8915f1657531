#pragma once

namespace quillet {

// Bounds on `adb` child processes, one per kind of call. A slow emulator can
// take several seconds for any of these; the bounds only catch a device or
// server that stopped answering.
inline constexpr double kAdbQueryTimeout = 30.0;        // version, devices, getprop, settings
inline constexpr double kAdbServerStartTimeout = 60.0;  // start-server, kill-server
inline constexpr double kAdbConnectTimeout = 30.0;      // connect, disconnect
inline constexpr double kAdbCaptureTimeout = 30.0;      // screencap, pull, rm
inline constexpr double kAdbInputTimeout = 20.0;        // input, sendevent, am, ime
inline constexpr double kAdbInstallTimeout = 180.0;     // install of the input-method package

}  // namespace quillet
