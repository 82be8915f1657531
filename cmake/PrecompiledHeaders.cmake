# Precompiled headers for the targets whose files all parse the same heavy
# headers (OpenCV, Qt, nlohmann-json, GoogleTest). A target gets the set that
# fits what it links; its own headers never go in, so an edit to the project
# rebuilds no header. QUILLET_PCH=OFF builds without them; every file still
# includes what it uses.
option(QUILLET_PCH "Precompile the heavy third-party headers" ON)

set(QUILLET_PCH_STANDARD
  <algorithm> <atomic> <chrono> <filesystem> <fstream> <functional> <map> <memory> <mutex>
  <optional> <sstream> <string> <thread> <vector>)
set(QUILLET_PCH_CORE ${QUILLET_PCH_STANDARD}
  <opencv2/core.hpp> <opencv2/imgproc.hpp> <nlohmann/json.hpp> <QString> <QByteArray>)
set(QUILLET_PCH_WIDGETS ${QUILLET_PCH_CORE}
  <QApplication> <QComboBox> <QHBoxLayout> <QLabel> <QLineEdit> <QListWidget> <QPainter>
  <QPushButton> <QTimer> <QVBoxLayout> <QWidget>)

# quillet_precompile(TARGET SET [gtest]): SET is STANDARD, CORE or WIDGETS;
# "gtest" adds GoogleTest for a test program.
function(quillet_precompile target set)
  if(NOT QUILLET_PCH)
    return()
  endif()
  set(headers ${QUILLET_PCH_${set}})
  if("gtest" IN_LIST ARGN)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
