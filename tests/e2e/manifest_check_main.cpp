// Reads a manifest file the way the update check reads the downloaded one,
// with the built-in package hosts, against a running version. Prints the
// verdict; exits 0 only when it offers an update.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "update/manifest.h"
#include "update/update_endpoints.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: quillet-manifest-check MANIFEST CURRENT_VERSION\n";
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  const std::string body((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto endpoints = quillet::update::built_in_update_endpoints();
  const auto verdict = quillet::update::read_manifest(body, argv[2], endpoints.hosts);
  if (verdict.failed()) {
    std::cout << "refused: " << verdict.error << "\n";
    return 1;
  }
  if (!verdict.update) {
    std::cout << "no update\n";
    return 1;
  }
  std::cout << "update " << verdict.update->version << ", " << verdict.update->package_parts.size()
            << " part(s), sha256 " << verdict.update->sha256 << "\n";
  return 0;
}
