#include "templates/template_pack.h"

namespace quillet {

PackResult export_template_pack(const TemplateFolders&, const std::string&, const std::string&,
                                const std::string&) {
  PackResult result;
  result.error = "模板包功能尚未完成";
  return result;
}

PackResult inspect_template_pack(const std::string&,
                                 const std::function<bool(const std::string&)>&) {
  PackResult result;
  result.error = "模板包功能尚未完成";
  return result;
}

PackResult inspect_template_pack_for(const TemplateFolders&, const std::string& zip_path,
                                     const std::function<bool(const std::string&)>& known) {
  return inspect_template_pack(zip_path, known);
}

PackResult import_template_pack(const TemplateFolders&, const std::string& zip_path,
                                const std::function<bool(const std::string&)>& known) {
  return inspect_template_pack(zip_path, known);
}

}  // namespace quillet
