// What the service's TLS offers: every TLS 1.2 cipher suite this OpenSSL knows is tried alone;
// those the service accepts must be ECDHE with an AEAD cipher. TLS 1.3 suites all work.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/server/ServiceFixture.h"

namespace {

// True when a handshake in `version` offering `suite` alone succeeds.
bool handshakes(int port, int version, const char* suite) {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_min_proto_version(context, version);
  SSL_CTX_set_max_proto_version(context, version);
  bool configured = version == TLS1_3_VERSION ? SSL_CTX_set_ciphersuites(context, suite) == 1
                                              : SSL_CTX_set_cipher_list(context, suite) == 1;
  SSL_CTX_set_security_level(context, 0);
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bool ok = false;
  if (configured && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    ok = SSL_connect(ssl) == 1;
    if (ok) SSL_shutdown(ssl);
    SSL_free(ssl);
  }
  close(fd);
  SSL_CTX_free(context);
  return ok;
}

struct Suite {
  std::string name;
  bool aeadWithEcdhe;
};

// Every TLS 1.2 suite of this OpenSSL, classified by OpenSSL itself.
std::vector<Suite> tls12Suites() {
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  SSL_CTX_set_security_level(context, 0);
  SSL_CTX_set_cipher_list(context, "ALL:COMPLEMENTOFALL");
  std::vector<Suite> suites;
  STACK_OF(SSL_CIPHER)* ciphers = SSL_CTX_get_ciphers(context);
  for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); ++i) {
    const SSL_CIPHER* c = sk_SSL_CIPHER_value(ciphers, i);
    if (SSL_CIPHER_get_kx_nid(c) == NID_kx_any) continue;  // a TLS 1.3 suite
    suites.push_back({SSL_CIPHER_get_name(c), SSL_CIPHER_is_aead(c) == 1 && SSL_CIPHER_get_kx_nid(c) == NID_kx_ecdhe});
  }
  SSL_CTX_free(context);
  return suites;
}

TEST(TlsCiphers, Tls12OffersOnlyEcdheWithAeadAndTls13IsUnchanged) {
  ASSERT_TRUE(servertest::TestCertificates::shared().ok);
  servertest::BackendStore backend("sqlite");
  servertest::RunningService service(backend.store(), true);
  ASSERT_GT(service.port(), 0);

  auto suites = tls12Suites();
  ASSERT_GT(suites.size(), 20u);
  std::vector<std::string> accepted;
  for (const auto& suite : suites) {
    if (!handshakes(service.port(), TLS1_2_VERSION, suite.name.c_str())) continue;
    accepted.push_back(suite.name);
    EXPECT_TRUE(suite.aeadWithEcdhe) << suite.name << " is accepted";
  }
  // The certificate is ECDSA: its AEAD suites are there.
  for (const char* needed :
       {"ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384", "ECDHE-ECDSA-CHACHA20-POLY1305"})
    EXPECT_NE(std::find(accepted.begin(), accepted.end(), needed), accepted.end()) << needed;
  for (const char* suite13 : {"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384", "TLS_CHACHA20_POLY1305_SHA256"})
    EXPECT_TRUE(handshakes(service.port(), TLS1_3_VERSION, suite13)) << suite13;
}

}  // namespace
