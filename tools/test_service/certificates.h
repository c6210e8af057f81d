// Throw-away certificate authority and server certificate for 127.0.0.1 / localhost.
#pragma once

#include <filesystem>

namespace zanfer::testing {

struct CertificateFiles {
    std::filesystem::path ca;    // CA certificate, PEM: what clients trust
    std::filesystem::path cert;  // server certificate, PEM, signed by the CA
    std::filesystem::path key;   // server private key, PEM
};

// Generates fresh keys and writes "ca.pem", "server.pem" and "server-key.pem" into dir.
// Throws std::runtime_error on any OpenSSL failure.
CertificateFiles write_test_certificates(const std::filesystem::path& dir);

}  // namespace zanfer::testing
