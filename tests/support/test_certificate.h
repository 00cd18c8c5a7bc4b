// A self-signed certificate for a test's local TLS server, made with the
// bot's own certificate maker into a temporary folder that goes with it.
// No authority vouches for it, so a client that checks refuses it.
#pragma once

#include <string>

#include "bot/self_signed_cert.h"

class TestCertificate {
 public:
  // `names` are the subjectAltName entries the certificate covers.
  explicit TestCertificate(const std::string& names = kLocalCertificateNames);
  ~TestCertificate();
  TestCertificate(const TestCertificate&) = delete;
  TestCertificate& operator=(const TestCertificate&) = delete;
  // False when no folder or certificate could be made.
  bool ok() const { return ok_; }
  // The certificate and key as PEM files; they exist while ok() holds.
  const CertificateFiles& files() const { return files_; }

 private:
  std::string folder_;
  CertificateFiles files_;
  bool ok_ = false;
};
