// zanfer-trust-ca FILE: adds the first certificate of a PEM file to the current user's "Root" store, so that the
// test programs of this Wine prefix trust the test service's kept CA. Only ever run inside a test prefix.
// wincrypt.h needs the types windows.h defines.
#include <windows.h>

#include <wincrypt.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Cuts the first certificate block out of the PEM text, decodes it to DER and adds it to the
// store. Each step needs the result of the one before, and a failure ends the program with status
// 1; wrong usage gives 2.
constexpr const char* BEGIN = "-----BEGIN CERTIFICATE-----";
constexpr const char* END = "-----END CERTIFICATE-----";

int fail(const char* what) {
    std::fprintf(stderr, "zanfer-trust-ca: %s (error %lu)\n", what, GetLastError());
    return 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: zanfer-trust-ca FILE.pem\n", stderr);
        return 2;
    }
    std::string pem;
    // A file that cannot be opened leaves the text empty, which ends in the "no certificate"
    // failure below.
    if (std::FILE* in = _wfopen(argv[1], L"rb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;) {
            pem.append(buffer, n);
        }
        std::fclose(in);
    }
    const auto begin = pem.find(BEGIN);
    // Searching from the BEGIN marker skips a stray END before it and stops at the first block of
    // a bundle.
    const auto end = pem.find(END, begin == std::string::npos ? 0 : begin);
    if (begin == std::string::npos || end == std::string::npos) {
        return fail("no certificate in the file");
    }
    const std::string block = pem.substr(begin, end + std::string(END).size() - begin);

    DWORD size = 0;
    // With a null buffer this call only reports the decoded size; the second call fills the
    // buffer.
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, nullptr,
                              &size, nullptr, nullptr)) {
        return fail("cannot decode the certificate");
    }
    std::vector<BYTE> der(size);
    if (!CryptStringToBinaryA(block.c_str(), static_cast<DWORD>(block.size()), CRYPT_STRING_BASE64HEADER, der.data(),
                              &size, nullptr, nullptr)) {
        return fail("cannot decode the certificate");
    }
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
    if (store == nullptr) {
        return fail("cannot open the current user's Root store");
    }
    // Replacing an existing entry lets the tool run again with the same certificate and still
    // succeed.
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(),
                                                        size, CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    return added ? 0 : fail("cannot add the certificate");
}
