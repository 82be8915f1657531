# Finds the three OpenCV modules Quillet uses. Debian's per-module -dev
# packages ship headers and libraries but no CMake package file, so fall back
# to locating them directly when find_package(OpenCV) has nothing.
find_package(OpenCV QUIET COMPONENTS core imgproc imgcodecs)
if(OpenCV_FOUND)
  return()
endif()

find_path(OpenCV_INCLUDE_DIR opencv2/core.hpp PATH_SUFFIXES opencv4 REQUIRED)
set(OpenCV_LIBS "")
foreach(module core imgproc imgcodecs)
  find_library(OpenCV_${module}_LIBRARY opencv_${module} REQUIRED)
  add_library(opencv::${module} UNKNOWN IMPORTED)
  set_target_properties(opencv::${module} PROPERTIES
    IMPORTED_LOCATION "${OpenCV_${module}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${OpenCV_INCLUDE_DIR}")
  list(APPEND OpenCV_LIBS opencv::${module})
endforeach()
message(STATUS "OpenCV modules: ${OpenCV_LIBS} (${OpenCV_INCLUDE_DIR})")
