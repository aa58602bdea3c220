/*
 * Makes a P-256 key and a self-signed CA when a TestCa is constructed, then signs a new server
 * certificate with a new key on each issue() call. make_cert serves both cases and picks the
 * extensions by whether it gets an issuer. The CA's private key stays in memory: the bundle file
 * holds the CA certificate alone, and issued pairs are returned as PEM text.
 */
#pragma once

// Throwaway certificate authority and server certificates made at test time, so TLS tests
// never depend on files or on the network.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace kasdor::test_tls {

struct KeyDeleter {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertDeleter {
  void operator()(X509* c) const { X509_free(c); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

inline Key make_key() {
  Key key(EVP_EC_gen("P-256"));
  if (!key)
    throw std::runtime_error("EVP_EC_gen failed");
  return key;
}

inline void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (!ext)
    throw std::runtime_error("X509V3_EXT_conf_nid failed");
  // The certificate takes its own copy, appended at the end by -1, so the local extension still
  // has to be freed.
  X509_add_ext(cert, ext, -1);
  X509_EXTENSION_free(ext);
}

// A null issuer makes a self-signed CA and leaves subject_alt_names unread. Otherwise pass issuer
// and issuer_key as a matching pair, since a null issuer_key signs with the certificate's own key.
inline Cert make_cert(EVP_PKEY* key, const std::string& common_name, X509* issuer,
                      EVP_PKEY* issuer_key, const char* subject_alt_names, long serial) {
  Cert cert(X509_new());
  // The field counts from zero, so 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago until 24 hours ahead.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), key);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1,
                             0);
  // A self-signed certificate names itself as issuer, so its subject must be filled in before this
  // point.
  X509* signer = issuer ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (!issuer) {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    add_extension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    add_extension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    add_extension(cert.get(), signer, NID_subject_alt_name, subject_alt_names);
  }
  // Signing comes last because the signature covers every field and extension set above.
  if (X509_sign(cert.get(), issuer_key ? issuer_key : key, EVP_sha256()) == 0)
    throw std::runtime_error("X509_sign failed");
  return cert;
}

inline std::string to_pem(X509* cert) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_X509(bio, cert);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  // data points into the BIO's own buffer, so the text is copied out before the BIO is freed.
  std::string out(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return out;
}

inline std::string to_pem(EVP_PKEY* key) {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
  char* data = nullptr;
  const long len = BIO_get_mem_data(bio, &data);
  std::string out(data, static_cast<std::size_t>(len));
  BIO_free(bio);
  return out;
}

// A CA whose certificate sits in a temporary PEM file (the CA bundle setting points at it).
class TestCa {
public:
  explicit TestCa(const std::string& name = "Kasdor Test CA") : _key(make_key()) {
    _cert = make_cert(_key.get(), name, nullptr, nullptr, nullptr, 1);
    static int counter = 0;
    // The process id separates parallel test programs and the counter separates CAs within one, as
    // in kasdor_test_ca_4242_1.pem and then kasdor_test_ca_4242_2.pem.
    _bundle =
        std::filesystem::temp_directory_path() /
        ("kasdor_test_ca_" + std::to_string(::getpid()) + "_" + std::to_string(++counter) + ".pem");
    std::ofstream(_bundle) << to_pem(_cert.get());
  }
  ~TestCa() {
    // With an error code, a failed removal is ignored instead of throwing from the destructor.
    std::error_code ec;
    std::filesystem::remove(_bundle, ec);
  }
  TestCa(const TestCa&) = delete;
  TestCa& operator=(const TestCa&) = delete;

  std::string bundle_path() const { return _bundle.string(); }

  struct Issued {
    std::string certificate_chain_pem;
    std::string private_key_pem;
  };
  // A server certificate for the given subject names ("IP:127.0.0.1,DNS:localhost").
  Issued issue(const char* subject_alt_names = "IP:127.0.0.1,DNS:localhost") {
    Key key = make_key();
    Cert cert = make_cert(key.get(), "kasdor test server", _cert.get(), _key.get(),
                          subject_alt_names, ++_serial);
    return {to_pem(cert.get()), to_pem(key.get())};
  }

private:
  Key _key;
  Cert _cert;
  std::filesystem::path _bundle;
  // The CA itself took serial 1; issue() increments first, so its certificates get 2, 3 and so on,
  // unique under this issuer.
  long _serial = 1;
};

} // namespace kasdor::test_tls
