#pragma once

#include <string>

namespace quillet::testing {

// A key and its certificate, both PEM.
struct PemPair {
  std::string certificate;
  std::string key;
};

// Certificates made with OpenSSL when a test first asks for them: a test
// authority, a localhost certificate it signed (DNS localhost, IP 127.0.0.1),
// one for localhost from an authority nobody trusts, and one the test
// authority signed whose validity ended yesterday. EC P-256 keys.
struct TestCertificates {
  std::string authority;  // the test authority's certificate, to be trusted by clients
  PemPair localhost;
  PemPair untrusted;
  PemPair expired;

  // Made once per process.
  static const TestCertificates& get();
};

}  // namespace quillet::testing
