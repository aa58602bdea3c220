/*
 * Drives the HTTPS client against in-process servers on loopback, with a temporary authority from
 * test_tls issuing the certificates. Client and server are advanced by polling, so run() polls
 * them in turn until the response callback fires. Errors come back in two ways: send() returns
 * false for a request it won't start, while a started request that fails reports an HttpResult
 * through the callback.
 */
#include "platform/http/http_client.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "platform/http/http_server.hpp"
#include "tests/support/real_time.hpp"
#include "tests/support/test_tls.hpp"

namespace kasdor {
namespace {

// Polls both ends until the client has called back (no sleeps: loopback is quick, the wait is
// bounded by the wall clock so a fault fails instead of hanging).
std::optional<HttpResponse> run(HttpClient& client, HttpServer& server, HttpRequest request) {
  std::optional<HttpResponse> got;
  // An empty result means that the request was refused at once or that no answer came in time. A
  // failed transfer still yields a response, with the reason in its result.
  if (!client.send(request, [&](const HttpResponse& r) { got = r; }))
    return std::nullopt;
  testing::until(
      [&] {
        server.poll();
        client.poll();
      },
      [&] { return got.has_value(); });
  return got;
}

// Sends back what the server received: the method as a header, then target, content type and body
// joined by bars. The header name is compared in lower case although the test sends Content-Type,
// so the server has to hand over lowered names. Status 201 instead of the usual 200 shows that the
// handler's own status gets through.
HttpServerResponse echo(const HttpServerRequest& r) {
  std::string content_type;
  for (const auto& [name, value] : r.headers)
    if (name == "content-type")
      content_type = value;
  return {201, {{"X-Echo-Method", r.method}}, r.target + "|" + content_type + "|" + r.body};
}

TEST(HttpClientTest, TalksToATrustedServerAndCarriesMethodHeadersAndBody) {
  test_tls::TestCa ca;
  const auto issued = ca.issue();
  HttpServer server;
  ASSERT_TRUE(server.listen_loopback(
      0, echo, TlsServerSettings{issued.certificate_chain_pem, issued.private_key_pem}));
  HttpClient client(TlsSettings{ca.bundle_path()});
  HttpRequest request;
  request.method = "POST";
  request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/token?x=1";
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = "a=b&c=d";
  const auto response = run(client, server, request);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->result, HttpResult::OK);
  EXPECT_EQ(response->status, 201);
  // Asked in lower case for a header sent as X-Echo-Method, so the lookup can't depend on the
  // sender's spelling.
  EXPECT_EQ(response->header("x-echo-method"), "POST");
  EXPECT_EQ(response->body, "/token?x=1|application/x-www-form-urlencoded|a=b&c=d");
  // A request that has called back no longer counts as pending.
  EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClientTest, RefusesPeersItCannotVerify) {
  struct Case {
    const char* what;
    // True signs with an authority that is absent from the client's bundle; false uses the trusted
    // one, so that only the name is wrong.
    bool other_ca;
    const char* names;
  };
  const Case cases[] = {
      {"certificate from an unknown authority", true, "IP:127.0.0.1"},
      {"certificate for another host", false, "DNS:other.example"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_tls::TestCa trusted;
    test_tls::TestCa stranger("Stranger CA");
    const auto issued = (c.other_ca ? stranger : trusted).issue(c.names);
    HttpServer server;
    ASSERT_TRUE(server.listen_loopback(
        0, echo, TlsServerSettings{issued.certificate_chain_pem, issued.private_key_pem}));
    HttpClient client(TlsSettings{trusted.bundle_path()});
    HttpRequest request;
    request.url = "https://127.0.0.1:" + std::to_string(server.port()) + "/";
    const auto response = run(client, server, request);
    ASSERT_TRUE(response);
    EXPECT_EQ(response->result, HttpResult::TLS_FAILED);
    // The handshake fails before any HTTP is exchanged, so there is no status and it stays 0.
    EXPECT_EQ(response->status, 0);
  }
}

TEST(HttpClientTest, StartsOnlyHttpsRequestsWithAUsableCaStore) {
  test_tls::TestCa ca;
  HttpClient client(TlsSettings{ca.bundle_path()});
  // Other schemes, missing hosts, ports outside 1 to 65535 (0 and 70000), user info and a space in
  // the host. send() itself turns them down, so nothing is left pending afterwards.
  const char* refused[] = {"http://127.0.0.1:1/", "ftp://example.org/",  "https://",
                           "https://host:0/",     "https://host:70000/", "https://user@host/",
                           "https://ho st/",      "https://:443/"};
  for (const char* url : refused) {
    SCOPED_TRACE(url);
    EXPECT_FALSE(client.send(HttpRequest{"GET", url, {}, {}}, nullptr));
  }
  EXPECT_EQ(client.pending(), 0u);

  // The address is well formed, so the refusal comes from the CA file that doesn't exist.
  HttpClient broken(TlsSettings{"/nonexistent/ca.pem"});
  EXPECT_FALSE(broken.send(HttpRequest{"GET", "https://127.0.0.1:1/", {}, {}}, nullptr));
}

TEST(HttpClientTest, SplitsHttpsAddresses) {
  struct Case {
    const char* url;
    const char* host;
    int port;
    const char* target;
  };
  const Case cases[] = {
      {"https://oauth.example/token", "oauth.example", 443, "/token"},
      {"HTTPS://127.0.0.1:8443/a/b?c=d#frag", "127.0.0.1", 8443, "/a/b?c=d"},
      {"https://host?x=1", "host", 443, "/?x=1"},
      {"https://host", "host", 443, "/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    HttpsUrl url;
    ASSERT_TRUE(parse_https_url(c.url, url));
    EXPECT_EQ(url.host, c.host);
    EXPECT_EQ(url.port, c.port);
    EXPECT_EQ(url.target, c.target);
  }
}

TEST(HttpClientTest, AnUnreachablePortFailsAndADestroyedClientNeverCallsBack) {
  test_tls::TestCa ca;
  HttpServer placeholder; // bound then closed: nobody listens on that port afterwards
  ASSERT_TRUE(placeholder.listen_loopback(0, echo));
  const auto port = placeholder.port();
  placeholder.close();
  {
    HttpClient client(TlsSettings{ca.bundle_path()});
    std::optional<HttpResponse> got;
    // The request is well formed and starts; the failed connection only shows later, through the
    // callback.
    ASSERT_TRUE(client.send({"GET", "https://127.0.0.1:" + std::to_string(port) + "/", {}, {}},
                            [&](const HttpResponse& r) { got = r; }));
    testing::until([&] { client.poll(); }, [&] { return got.has_value(); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->result, HttpResult::CONNECT_FAILED);
  }
  // Declared outside the scope, so that it outlives the client and can be read after the client is
  // gone.
  bool called = false;
  {
    HttpServer server;
    ASSERT_TRUE(server.listen_loopback(0, echo));
    HttpClient client(TlsSettings{ca.bundle_path()});
    ASSERT_TRUE(
        client.send({"GET", "https://127.0.0.1:" + std::to_string(server.port()) + "/", {}, {}},
                    [&](const HttpResponse&) { called = true; }));
    // One poll lets the client begin, but the server isn't polled, so the request is still
    // unanswered when the scope ends. Locals are destroyed in reverse order: the client goes
    // first, while the server still exists, and has to drop its callback.
    client.poll();
  }
  EXPECT_FALSE(called);
}

} // namespace
} // namespace kasdor
