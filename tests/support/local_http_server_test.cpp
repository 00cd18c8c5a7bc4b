// The tests' local server itself: what its responder and log see, its
// keep-alive choice, its certificate, and its stop.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "tests/support/local_http_server.h"

namespace {

// Answers with status 201 and a text/plain body of "METHOD target", so a test can check that the
// responder's status, body and content type all reach the client.
LocalHttpServer::Responder Echo() {
  return [](const ReceivedRequest& request) {
    return LocalReply{201, request.method + " " + request.target, "text/plain"};
  };
}

TEST(LocalHttpServer, LogsEachRequestAndAnswersWithTheResponder) {
  LocalHttpServer server;
  server.AnswerWith(Echo());
  ASSERT_TRUE(server.Start());
  // Default settings are not secure, so the origin uses http and there is no certificate path.
  EXPECT_EQ(server.Origin(), "http://127.0.0.1:" + std::to_string(server.port()));
  EXPECT_EQ(server.CertificatePath(), "");

  httplib::Client client("127.0.0.1", server.port());
  // The query is sent still percent-encoded, so the checks below show that target keeps it raw
  // while path drops it.
  auto reply =
      client.Post("/v1/chat?x=%41", {{"Authorization", "Bearer k"}}, "{}", "application/json");
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->status, 201);
  EXPECT_EQ(reply->body, "POST /v1/chat?x=%41");
  EXPECT_EQ(reply->get_header_value("Content-Type"), "text/plain");

  std::vector<ReceivedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].target, "/v1/chat?x=%41");
  EXPECT_EQ(requests[0].path, "/v1/chat");
  // The lookup uses a lowercase name for a header sent as "Authorization", so this expects Header
  // to match names whatever their case.
  EXPECT_EQ(requests[0].Header("authorization"), "Bearer k");
  EXPECT_EQ(requests[0].body, "{}");
  EXPECT_FALSE(requests[0].remotePort.empty());
  // What the server library adds of its own is not among what was sent.
  EXPECT_EQ(requests[0].Header("REMOTE_ADDR"), "");

  // Clearing empties the log but leaves the server serving.
  server.ClearRequests();
  EXPECT_TRUE(server.Requests().empty());
}

TEST(LocalHttpServer, StopEndsServingAndKeepsTheLog) {
  LocalHttpServer server;
  server.AnswerWith(Echo());
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.port());
  // One request before Stop gives the log something that must survive the stop.
  ASSERT_TRUE(client.Get("/before"));
  server.Stop();
  httplib::Client late("127.0.0.1", server.port());
  // A one-second connect timeout keeps the refused connection from holding the test up.
  late.set_connection_timeout(1);
  EXPECT_FALSE(late.Get("/after"));
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.Requests()[0].target, "/before");
}

// sameConnection is the expected answer to whether both requests arrived from the same client
// port.
struct KeepAliveCase {
  const char* name;
  int keepAliveSeconds;
  bool sameConnection;
};

// Lets gtest print a case by its name rather than as raw bytes.
void PrintTo(const KeepAliveCase& c, std::ostream* out) {
  *out << c.name;
}

class LocalHttpServerKeepAlive : public ::testing::TestWithParam<KeepAliveCase> {};

TEST_P(LocalHttpServerKeepAlive, TwoRequestsShareAConnectionOnlyWhenKeptAlive) {
  // Only the keep-alive time is set; secure stays false and the certificate names keep their
  // default.
  LocalHttpServer server({.keepAliveSeconds = GetParam().keepAliveSeconds});
  server.AnswerWith(Echo());
  ASSERT_TRUE(server.Start());
  httplib::Client client("127.0.0.1", server.port());
  // The client always asks to keep the connection; only the server's setting decides whether it
  // stays open.
  client.set_keep_alive(true);
  ASSERT_TRUE(client.Get("/one"));
  ASSERT_TRUE(client.Get("/two"));
  std::vector<ReceivedRequest> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // Equal remote ports mean one TCP connection. With 0 the server closes after each response, so
  // the second request comes from a new connection on another port.
  EXPECT_EQ(requests[0].remotePort == requests[1].remotePort, GetParam().sameConnection);
}

// The name lambda makes instances end in "/Closed" and "/KeptAlive".
INSTANTIATE_TEST_SUITE_P(Choices, LocalHttpServerKeepAlive,
                         ::testing::Values(KeepAliveCase{"Closed", 0, false},
                                           KeepAliveCase{"KeptAlive", 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// names is the certificate's subjectAltName list, host is what the client connects to and verifies
// against, and accepted is the expected outcome.
struct CertificateCase {
  const char* name;
  std::string names;
  std::string host;
  bool accepted;
};

void PrintTo(const CertificateCase& c, std::ostream* out) {
  *out << c.name;
}

class LocalHttpServerCertificate : public ::testing::TestWithParam<CertificateCase> {};

// A client that trusts the server's certificate file reaches it by the names
// the certificate covers, and by no other.
TEST_P(LocalHttpServerCertificate, IsTrustedOnlyForTheNamesItCovers) {
  const CertificateCase& c = GetParam();
  LocalHttpServer server({.secure = true, .certificateNames = c.names});
  server.AnswerWith(Echo());
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(server.Origin(), "https://127.0.0.1:" + std::to_string(server.port()));
  ASSERT_FALSE(server.CertificatePath().empty());

  // The host serves both for connecting and for matching against the certificate's names.
  httplib::SSLClient client(c.host, server.port());
  client.set_ca_cert_path(server.CertificatePath().c_str());
  client.enable_server_certificate_verification(true);
  auto reply = client.Get("/secure");
  if (c.accepted) {
    ASSERT_TRUE(reply) << httplib::to_string(reply.error());
    EXPECT_EQ(reply->body, "GET /secure");
  } else {
    // A rejected name must fail at certificate verification, not at connecting.
    EXPECT_EQ(reply.error(), httplib::Error::SSLServerVerification);
  }

  // Nobody else vouches for it.
  httplib::SSLClient untrusting(c.host, server.port());
  // Without the certificate file as a trusted CA, verification fails even for a name the
  // certificate covers.
  untrusting.enable_server_certificate_verification(true);
  EXPECT_EQ(untrusting.Get("/secure").error(), httplib::Error::SSLServerVerification);
}

// The last case fails because a certificate covering only DNS:localhost does not match a client
// that names the server by its address.
INSTANTIATE_TEST_SUITE_P(
    Names, LocalHttpServerCertificate,
    ::testing::Values(CertificateCase{"LoopbackByAddress", kLocalCertificateNames, "127.0.0.1",
                                      true},
                      CertificateCase{"LoopbackByName", kLocalCertificateNames, "localhost", true},
                      CertificateCase{"NameAloneByName", "DNS:localhost", "localhost", true},
                      CertificateCase{"NameAloneByAddress", "DNS:localhost", "127.0.0.1", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
