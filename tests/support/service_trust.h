// Makes the client trust the CAs of the given test services, through OpenSSL's standard SSL_CERT_FILE.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include "test_service/test_service.h"

namespace zanfer {

#ifdef _WIN32
// The Windows programs' services all sign with the kept CA that the Wine prefix's certificate store already
// trusts (scripts/with-test-service).
inline void trust_services(std::initializer_list<const test_support::TestService*> /*services*/) {}
#else
// Set before any request starts: the variable is read when a connection's TLS context is made.
inline void trust_services(std::initializer_list<const test_support::TestService*> services) {
    // Beside the first service's own CA, so test processes running side by side never share the file.
    const auto bundle = (*services.begin())->ca_path().parent_path() / "trusted-bundle.pem";
    std::ofstream out(bundle, std::ios::trunc);
    for (const auto* service : services) {
        std::ifstream in(service->ca_path());
        out << in.rdbuf();
    }
    out.close();
    setenv("SSL_CERT_FILE", bundle.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): set before any thread starts
}
#endif

}  // namespace zanfer
