// Throw-away certificate authority and server certificate for 127.0.0.1 / localhost, or a faulty one that a
// client must refuse.
#pragma once

#include <filesystem>

namespace zanfer::test_support {

enum class ServerCertificate {
    valid,       // for 127.0.0.1 and localhost, valid from a day ago for 30 days
    expired,     // for 127.0.0.1 and localhost, expired yesterday
    other_host,  // valid, but only for a host name that is not this one
};

struct CertificateFiles {
    std::filesystem::path ca;    // CA certificate, PEM: what clients trust
    std::filesystem::path cert;  // server certificate, PEM, signed by the CA
    std::filesystem::path key;   // server private key, PEM
};

// The kept CA's file in `ca_dir` (certificate, then its key), made first if it is missing.
std::filesystem::path keep_test_ca(const std::filesystem::path& ca_dir);

// Generates fresh keys and writes "ca.pem", "server.pem" and "server-key.pem" into dir. The CA is a fresh one, or,
// when `ca_dir` is given, the one kept there in "test-ca.pem" (made on first use, and kept for years so that a
// store that trusts it once goes on trusting it). Throws std::runtime_error on any OpenSSL or file failure.
CertificateFiles write_test_certificates(const std::filesystem::path& dir,
                                         ServerCertificate kind = ServerCertificate::valid,
                                         const std::filesystem::path& ca_dir = {});

}  // namespace zanfer::test_support
