#include "tests/support/test_certificate.h"

#include "tests/support/test_files.h"

namespace {

// Long enough for any test run, short enough that a stray copy soon expires.
constexpr int kValidDays = 2;

}  // namespace

TestCertificate::TestCertificate(const std::string& names)
    : folder_(MakeTempDirectory("tovi-tls-")) {
  if (folder_.empty()) return;
  files_ = {folder_ + "/cert.pem", folder_ + "/key.pem"};
  std::string error;
  ok_ = MakeSelfSignedCertificate(files_, kValidDays, names, error);
}

TestCertificate::~TestCertificate() {
  RemoveTree(folder_);
}
