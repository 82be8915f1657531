// Shows the window on the current display, opens one function and writes
// a picture of the whole window: quillet-window-snapshot OUT.png [FUNCTION]
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: quillet-window-snapshot OUT.png [FUNCTION]\n";
    return 2;
  }
  // The picture of the window as it comes up, without the update check and
  // off the network.
  qputenv("QLT_SKIP_UPDATE_CHECK", "1");
  qputenv("QLT_OFFLINE", "1");
  QApplication app(argc, argv);
  quillet::ui::MainWindow window;
  const QString function = argc > 2 ? QString::fromUtf8(argv[2]) : "竞技场功能";
  const int index = quillet::ui::Navigation::function_names().indexOf(function);
  if (index < 0) {
    std::cerr << "no such function: " << argv[2] << "\n";
    return 2;
  }
  window.show();
  window.select_function(index);
  int code = 1;
  // Two turns of the event loop: laid out, then painted.
  QTimer::singleShot(600, [&] {
    code = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    app.quit();
  });
  app.exec();
  return code;
}
