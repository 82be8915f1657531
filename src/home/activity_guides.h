#pragma once

#include <string>

#include "home/home_records.h"
#include "home/http_get.h"

namespace quillet::home {

// Whether a file name ends, in any letter case, in an image extension.
bool is_image_name(const std::string& name);

// UTF-8 percent-encoding that keeps letters, digits, "_", ".", "-", "~" and "/".
std::string percent_encode_path(const std::string& path);

// The images listed by the repository contents API: entries of type "file"
// with an image name; the address is the entry's https `download_url`, else
// the raw-file address of its `path`. A body that is no JSON list gives none;
// a body that is no JSON at all throws std::runtime_error.
GuideList parse_contents_api(const std::string& body, const RemoteLocations& repository);

// The images linked from the folder's web page: every lower-case href="..."
// holding "/{owner}/{repo}/blob/{branch}/{folder}/", the name after it cut at
// "?" and "#", repeats dropped.
GuideList parse_folder_page(const std::string& page, const RemoteLocations& repository);

// Sorted by file name, letter case folded, descending (dated names: newest first).
void sort_guides(GuideList& guides);

// The contents API first; the folder page when it fails or lists nothing.
// Throws std::runtime_error("API: ...; 页面: ...") or the page's error.
GuideList fetch_guide_list(const HttpGet& get, const RemoteLocations& repository);

}  // namespace quillet::home
