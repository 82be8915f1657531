#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "image_recognition/user_templates.h"
#include "ui/template_studio/studio_session.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace quillet::ui {

class CaptureCanvas;
class PageHeader;
class PanelCard;
class TemplateTree;

// What the studio reaches outside itself; the window hands in its device,
// tests their own frames and answers.
struct StudioServices {
  TemplateFolders folders;
  // The catalogue shown; left out, the one made from the kinds.
  std::optional<std::vector<CatalogueEntry>> catalogue;
  // The chosen device's screen as a frame (8-bit BGR), or why there is none.
  struct Capture {
    cv::Mat frame;
    std::string error;
    std::string source;  // "设备 emulator-5554"
  };
  std::function<Capture()> capture;
  // Asks for a picture to open; an empty text when cancelled.
  std::function<QString(QWidget* parent)> choose_image;
  // Asks where a pack goes and which one to import ("" when cancelled), and
  // whether to go on with an import the text describes.
  std::function<QString(QWidget* parent)> choose_pack_to_save;
  std::function<QString(QWidget* parent)> choose_pack_to_open;
  std::function<bool(QWidget* parent, const QString& text)> confirm_import;
};

// "模板工坊": the catalogue as a tree, the capture with the selection, and
// the cut, test, save and reset of the chosen entry's template. The work is
// the StudioSession's; this page shows it.
class TemplateStudioPage : public QWidget {
  Q_OBJECT

 public:
  static const QString kTitle;  // "模板工坊"

  explicit TemplateStudioPage(StudioServices services, QWidget* parent = nullptr);
  ~TemplateStudioPage() override;

  StudioSession& session() { return *session_; }
  // Re-reads the user's folder (another program may have changed it).
  void refresh_marks();
  // The capture to cut from and test on (8-bit BGR), named for the status line.
  void set_capture(const cv::Mat& frame, const QString& source);
  bool choose_entry(const std::string& entry);
  QRect selection() const;
  void set_selection(const QRect& selection);
  // The page's actions, as its buttons run them.
  void refresh_capture();
  void open_image();
  void use_guide_as_capture();
  void cut_selection();
  void test_match();
  void save_template();
  void reset_template();
  void export_pack();
  void import_pack();
  void zoom_by(double factor);
  void fit_zoom();

  PageHeader* header = nullptr;
  QLabel* count_label = nullptr;
  QPushButton* export_button = nullptr;
  QPushButton* import_button = nullptr;
  QLineEdit* search_field = nullptr;
  TemplateTree* tree = nullptr;
  PanelCard* capture_card = nullptr;
  QScrollArea* capture_scroll = nullptr;
  CaptureCanvas* canvas = nullptr;
  QLabel* capture_label = nullptr;
  QLabel* zoom_label = nullptr;
  QPushButton* refresh_button = nullptr;
  QPushButton* open_button = nullptr;
  QPushButton* zoom_in_button = nullptr;
  QPushButton* zoom_out_button = nullptr;
  QPushButton* fit_button = nullptr;
  QLabel* entry_label = nullptr;
  QLabel* entry_info = nullptr;
  QSpinBox* x_spin = nullptr;
  QSpinBox* y_spin = nullptr;
  QSpinBox* w_spin = nullptr;
  QSpinBox* h_spin = nullptr;
  QLabel* size_note = nullptr;
  QPushButton* cut_button = nullptr;
  QLabel* candidate_preview = nullptr;
  QPushButton* test_button = nullptr;
  QPushButton* save_button = nullptr;
  QPushButton* reset_button = nullptr;
  QLabel* result_label = nullptr;
  QLabel* message_label = nullptr;
  QLabel* guide_picture = nullptr;
  QLabel* guide_caption = nullptr;
  QPushButton* guide_button = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* build_tree_card();
  QWidget* build_capture_card();
  QWidget* build_side_column();
  void on_entry_chosen(const QString& entry);
  void show_entry_info();
  void show_guide();
  void show_candidate();
  void show_count();
  void on_canvas_selection(const QRect& selection);
  void on_spin_changed();
  // The line under the buttons, also printed to the log.
  void say(const std::string& line, bool warning = false);

  StudioServices services_;
  std::unique_ptr<StudioSession> session_;
  bool syncing_ = false;
  bool fit_mode_ = true;  // the capture fits the view until the user zooms
};

// A frame (8-bit BGR or BGRA) as a picture Qt can show.
QImage frame_image(const cv::Mat& frame);

}  // namespace quillet::ui
