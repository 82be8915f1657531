#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "image_recognition/template_test.h"
#include "image_recognition/user_templates.h"
#include "templates/template_catalogue.h"
#include "templates/template_pack.h"

namespace quillet::ui {

// What the template studio does, without widgets: the catalogue and the
// user's folder, the capture being cut from, the entry chosen, the cut and
// the calls into the store. Every text it gives is the window's own.
class StudioSession {
 public:
  StudioSession(TemplateFolders folders, std::vector<CatalogueEntry> catalogue);

  const TemplateFolders& folders() const { return folders_; }
  const std::vector<CatalogueEntry>& catalogue() const { return catalogue_; }
  // "已自定义 N / 202": the catalogued entries the user has a file for.
  int custom_count() const;
  int total() const { return int(catalogue_.size()); }
  bool is_custom(const std::string& entry) const;

  // The capture (8-bit BGR) the selection is cut from and tests run on.
  void set_frame(const cv::Mat& frame);
  const cv::Mat& frame() const { return frame_; }

  // Chooses an entry: the shipped file's size, its guide, and where the
  // selection starts (the guide's box, else the middle of the search
  // region or the screen), all in 1280x720. False for an unknown entry.
  bool choose(const std::string& entry);
  const CatalogueEntry* chosen() const { return chosen_; }
  std::optional<cv::Size> shipped_size() const { return shipped_size_; }
  const std::optional<TemplateGuide>& guide() const { return guide_; }
  cv::Rect initial_selection() const { return initial_selection_; }
  // The size the chosen entry must fit within, when a script fixes one.
  std::optional<cv::Size> size_limit() const;

  // Why `selection` cannot become the chosen entry's template, or nothing:
  // no entry or capture, else the rules of every cut (template_cut_problem).
  std::optional<std::string> selection_problem(const cv::Rect& selection) const;
  // Cuts the selection out of the capture as the candidate; the error text
  // when it cannot.
  std::optional<std::string> cut(const cv::Rect& selection);
  const cv::Mat& candidate() const { return candidate_; }
  void drop_candidate() { candidate_.release(); }

  // Tries on the capture the candidate when there is one, else the file in
  // use for the entry (the user's, else the shipped), at the entry's
  // threshold and in its region. `what` names what was tried.
  struct Trial {
    TemplateTest test;
    std::string what;  // "选区截取" / "自定义模板" / "内置模板"
  };
  Trial test() const;

  // Saves the candidate as the user's file of the chosen entry (cutting the
  // selection first when there is no candidate).
  TemplateWrite save(const cv::Rect& selection);
  TemplateWrite reset();

  // Template packs of the user's folder; only catalogued entries come in.
  PackResult export_pack(const std::string& zip_path) const;
  PackResult inspect_pack(const std::string& zip_path) const;
  PackResult import_pack(const std::string& zip_path);

 private:
  TemplateFolders folders_;
  std::vector<CatalogueEntry> catalogue_;
  cv::Mat frame_;
  const CatalogueEntry* chosen_ = nullptr;
  std::optional<cv::Size> shipped_size_;
  std::optional<TemplateGuide> guide_;
  cv::Rect initial_selection_;
  cv::Mat candidate_;
};

// The text of a selection's size, "50×270".
std::string size_text(const cv::Size& size);

}  // namespace quillet::ui
