/*
 * Makes and checks the bot's self-signed certificate files with OpenSSL. MakeSelfSignedCertificate
 * builds a key and a certificate in memory and signs them, and only then writes the key file and
 * the certificate file. CertificateFilesUsable reads both back and checks that they match and do
 * not expire within a day. The unique_ptr deleters free each OpenSSL object and close each file on
 * every return path.
 */
#include "bot/self_signed_cert.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

struct FileCloser {
  void operator()(FILE* f) const { std::fclose(f); }
};
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
  void operator()(X509* c) const { X509_free(c); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

bool AddExtension(X509* cert, int nid, const char* value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The certificate is both its own issuer and its own subject, and no configuration database is
  // given, so the value string cannot refer to configuration sections.
  X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
  X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
  if (ext == nullptr) return false;
  bool added = X509_add_ext(cert, ext, -1) == 1;
  X509_EXTENSION_free(ext);
  return added;
}

}  // namespace

bool MakeSelfSignedCertificate(const CertificateFiles& files, int days, const std::string& names,
                               std::string& error) {
  KeyPtr key(EVP_EC_gen("P-256"));
  if (!key) {
    error = "cannot make a key";
    return false;
  }
  CertPtr cert(X509_new());
  if (!cert) {
    error = "cannot make a certificate";
    return false;
  }
  // Version value 2 means an X.509 v3 certificate, which the extensions need.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), static_cast<long>(time(nullptr)));
  // Valid from an hour before now, so a client whose clock runs a little behind still accepts it.
  // The 825 days that main passes give 825 * 86400 = 71,280,000 seconds from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), static_cast<long>(days) * 24 * 3600);
  X509_set_pubkey(cert.get(), key.get());
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                             reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
  // The issuer name is the subject name, which makes the certificate self-issued.
  X509_set_issuer_name(cert.get(), name);
  if (!AddExtension(cert.get(), NID_subject_alt_name, names.c_str()) ||
      !AddExtension(cert.get(), NID_basic_constraints, "critical,CA:FALSE")) {
    error = "cannot add the certificate's extensions";
    return false;
  }
  if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) {
    error = "cannot sign the certificate";
    return false;
  }

  // The key file is created private from the start, never widened later.
  mode_t old = umask(077);
  FilePtr keyFile(std::fopen(files.keyPath.c_str(), "wb"));
  // The mask is restored at once, so only this file's creation is affected.
  umask(old);
  if (!keyFile ||
      PEM_write_PrivateKey(keyFile.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1 ||
      std::fflush(keyFile.get()) != 0) {
    error = "cannot write " + files.keyPath;
    return false;
  }
  // The key is written first. A failure here leaves a key file without a certificate, which
  // CertificateFilesUsable then rejects because the certificate cannot be opened.
  FilePtr certFile(std::fopen(files.certificatePath.c_str(), "wb"));
  if (!certFile || PEM_write_X509(certFile.get(), cert.get()) != 1 ||
      std::fflush(certFile.get()) != 0) {
    error = "cannot write " + files.certificatePath;
    return false;
  }
  return true;
}

bool CertificateFilesUsable(const CertificateFiles& files) {
  FilePtr certFile(std::fopen(files.certificatePath.c_str(), "rb"));
  FilePtr keyFile(std::fopen(files.keyPath.c_str(), "rb"));
  if (!certFile || !keyFile) return false;
  CertPtr cert(PEM_read_X509(certFile.get(), nullptr, nullptr, nullptr));
  KeyPtr key(PEM_read_PrivateKey(keyFile.get(), nullptr, nullptr, nullptr));
  if (!cert || !key) return false;
  if (X509_check_private_key(cert.get(), key.get()) != 1) return false;
  time_t tomorrow = time(nullptr) + 24 * 3600;
  // X509_cmp_time returns 0 on an unreadable time, so that case also counts as unusable, as does a
  // certificate that expires within the next day.
  return X509_cmp_time(X509_get0_notAfter(cert.get()), &tomorrow) > 0;
}
