// The home page in the page stage, with its services and its log.
#include <QStackedWidget>

#include "ui/home/home_page.h"
#include "ui/main_window/main_window.h"

namespace quillet::ui {

QWidget* MainWindow::build_home_page() {
  home::HomeContext context = services_.home;
  std::optional<bool> offline;
  // A window handed no home services (a test's) keeps its home page on the
  // caches and the built-in feed, dated by the runtime's clock. So does one
  // whose every request would be refused ("QLT_OFFLINE"), instead of logging
  // one refusal per service.
  if (!context.get) {
    context = home::HomeContext::system();
    if (services_.runtime.clock)
      context.clock = services_.runtime.clock;
    offline = true;
  }
  if (!qEnvironmentVariableIsEmpty("QLT_OFFLINE"))
    offline = true;
  auto* page = new HomePage(std::move(context), offline, page_stage);
  connect(page, &HomePage::log_message, this, &MainWindow::log);
  return page;
}

}  // namespace quillet::ui
