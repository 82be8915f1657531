#pragma once

#include <string>

namespace quillet::update {

// Where packages may come from: the code-hosting service's main host and its
// subdomains, and subdomains of its file-storage domain (not the bare domain).
struct PackageHosts {
  std::string main_host;       // "code.example.com"
  std::string storage_domain;  // "files.example.com"
};

// True for an https address, without user name or password, whose host (as
// a URL parser reads it, in lower case) is allowed by `hosts`.
bool is_allowed_package_url(const std::string& url, const PackageHosts& hosts);

}  // namespace quillet::update
