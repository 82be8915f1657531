# The units that need neither Qt nor OpenCV: what speaks to the operating
# system. Every file holding Windows-only code is here, so that the Windows
# cross-build (windows/CMakeLists.txt), which compiles this same list, builds
# all of it.
set(QUILLET_PORTABLE_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/platform/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/command_line.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/detached_start.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/environment.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/interrupt_watcher.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/print_sink.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/process_runner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/process_runner_posix.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/process_runner_windows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/program_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/stack_trace.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/system_paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/taskbar_identity.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/thread_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform/windows_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utils/base64.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utils/crash_log.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utils/local_time.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utils/resource_path.cpp
  ${CMAKE_CURRENT_LIST_DIR}/config/secret_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/home/cache_folder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/home/page_decoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/scripts/daily/sweep_record_path.cpp
)

add_library(quillet_portable STATIC ${QUILLET_PORTABLE_SOURCES})
target_include_directories(quillet_portable PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(quillet_portable PUBLIC Threads::Threads)
# The source folder reaches only the file that reads it, so the rest compiles
# with the same flags in every checkout (the compiler cache relies on that).
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/utils/resource_path.cpp PROPERTIES
  COMPILE_DEFINITIONS QUILLET_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
if(WIN32)
  target_link_libraries(quillet_portable PUBLIC shell32 crypt32 ole32)
else()
  target_link_libraries(quillet_portable PUBLIC ${CMAKE_DL_LIBS} PkgConfig::SODIUM)
endif()
if(COMMAND quillet_precompile)
  quillet_precompile(quillet_portable STANDARD)
  # GCC 12 sees the key's move into its optional through the header as a
  # write past the string (-Warray-bounds, a false alarm); alone it does not.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/config/secret_store.cpp PROPERTIES
    SKIP_PRECOMPILE_HEADERS ON)
endif()
