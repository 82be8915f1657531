// Shows the window on the current display, opens one function and writes
// a picture of the whole window: quillet-window-snapshot OUT.png [FUNCTION]
// ("模板工坊" with an entry chosen, cut and tested on its simulated screen).
// With --pages DIR: every page as the screen shows it, checked
// (page_snapshots.h); exits 1 when one is not drawn whole. With --screen
// OUT.png SECONDS: no window of its own; after SECONDS, the whole screen as
// another program drew it, checked the same way.
#include <QApplication>
#include <QPixmap>
#include <QTimer>
#include <iostream>

#include "page_snapshots.h"
#include "ui/main_window/main_window.h"
#include "ui/main_window/navigation.h"
#include "ui/template_studio/template_studio_page.h"

namespace {

// The studio as a user finds it at work: the arena's start button chosen,
// its simulated screen as the capture, the selection cut and tested.
void show_studio_example(quillet::ui::MainWindow& window) {
  quillet::ui::TemplateStudioPage& page = *window.template_studio_page;
  if (!page.choose_entry("jjc/jjc_ready.png"))
    return;
  page.use_guide_as_capture();
  page.set_selection(page.selection());
  page.cut_selection();
  page.test_match();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr
        << "usage: quillet-window-snapshot OUT.png [FUNCTION] | --pages DIR | --screen OUT.png "
           "SECONDS\n";
    return 2;
  }
  // The picture of the window as it comes up, without the update check and
  // off the network.
  qputenv("QLT_SKIP_UPDATE_CHECK", "1");
  qputenv("QLT_OFFLINE", "1");
  QApplication app(argc, argv);
  if (QString(argv[1]) == "--screen" && argc == 4) {
    return quillet::snapshot::snapshot_screen(QString::fromLocal8Bit(argv[2]),
                                              QString(argv[3]).toInt())
               ? 0
               : 1;
  }
  quillet::ui::MainWindow window;
  if (QString(argv[1]) == "--pages" && argc == 3) {
    window.show();
    return quillet::snapshot::snapshot_pages(window, QString::fromLocal8Bit(argv[2])) == 0 ? 0 : 1;
  }
  const QString function = argc > 2 ? QString::fromUtf8(argv[2]) : "竞技场功能";
  const int index = quillet::ui::Navigation::function_names().indexOf(function);
  if (index < 0) {
    std::cerr << "no such function: " << argv[2] << "\n";
    return 2;
  }
  window.show();
  window.select_function(index);
  if (function == quillet::ui::Navigation::kStudio)
    QTimer::singleShot(200, [&] { show_studio_example(window); });
  int code = 1;
  // Two turns of the event loop: laid out, then painted.
  QTimer::singleShot(600, [&] {
    code = window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
    app.quit();
  });
  app.exec();
  return code;
}
