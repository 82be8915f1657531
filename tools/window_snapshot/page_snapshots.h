// Every page of the window as the screen shows it: a capture of the screen
// per page, and the check that it is drawn (not one flat colour) with its
// text (every label and button that has text paints some ink).
#pragma once

#include <QString>

namespace quillet::ui {
class MainWindow;
}

namespace quillet::snapshot {

// Shows each page of `window` in turn, writes DIR/page-{page}-{W}x{H}.png
// (the screen's size) and prints one line per page. Returns the number of
// pages that failed the check.
int snapshot_pages(ui::MainWindow& window, const QString& dir);

// After `seconds`, writes the whole screen to `file` and says whether it is
// drawn (not one flat colour).
bool snapshot_screen(const QString& file, int seconds);

}  // namespace quillet::snapshot
