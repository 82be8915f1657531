#include "support/test_certificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>

namespace quillet::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

void require(bool ok, const char* what) {
  if (!ok)
    throw std::runtime_error(std::string("test certificate: ") + what);
}

Key new_key() {
  Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  require(key != nullptr, "key");
  return key;
}

void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  require(extension != nullptr, "extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// Valid from `from_days` to `to_days` relative to now; self-signed when no
// issuer is given.
Cert make_certificate(EVP_PKEY* key, const char* common_name, bool authority, X509* issuer,
                      EVP_PKEY* issuer_key, long from_days, long to_days, long serial) {
  Cert cert(X509_new(), X509_free);
  require(cert != nullptr, "certificate");
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), from_days * 86400);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), to_days * 86400);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("Quillet tests"), -1, -1, 0);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name), -1, -1, 0);
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (authority) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(cert.get(), signer, NID_subject_key_identifier, "hash");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    add_extension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    add_extension(cert.get(), signer, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1");
  }
  require(X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) > 0, "signature");
  return cert;
}

// The text a PEM writer leaves in a memory buffer.
template <typename Write>
std::string pem_text(Write write) {
  BIO* bio = BIO_new(BIO_s_mem());
  write(bio);
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio, &data);
  std::string text(data, static_cast<std::size_t>(size));
  BIO_free(bio);
  return text;
}

std::string pem(X509* cert) {
  return pem_text([cert](BIO* bio) { PEM_write_bio_X509(bio, cert); });
}

std::string pem(EVP_PKEY* key) {
  return pem_text([key](BIO* bio) {
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  });
}

TestCertificates make_all() {
  TestCertificates made;
  Key authority_key = new_key();
  Cert authority = make_certificate(authority_key.get(), "Quillet test authority", true, nullptr,
                                    nullptr, -1, 30, 1);
  made.authority = pem(authority.get());

  Key leaf_key = new_key();
  made.localhost = {pem(make_certificate(leaf_key.get(), "localhost", false, authority.get(),
                                         authority_key.get(), -1, 30, 2)
                            .get()),
                    pem(leaf_key.get())};

  Key stranger_key = new_key();
  Cert stranger = make_certificate(stranger_key.get(), "Untrusted authority", true, nullptr,
                                   nullptr, -1, 30, 3);
  Key untrusted_key = new_key();
  made.untrusted = {pem(make_certificate(untrusted_key.get(), "localhost", false, stranger.get(),
                                         stranger_key.get(), -1, 30, 4)
                            .get()),
                    pem(untrusted_key.get())};

  Key expired_key = new_key();
  made.expired = {pem(make_certificate(expired_key.get(), "localhost", false, authority.get(),
                                       authority_key.get(), -30, -1, 5)
                          .get()),
                  pem(expired_key.get())};
  return made;
}

}  // namespace

const TestCertificates& TestCertificates::get() {
  static const TestCertificates certificates = make_all();
  return certificates;
}

}  // namespace quillet::testing
