#include "test_service/certificates.h"

#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

namespace zanfer::test_support {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
    void operator()(X509* p) const { X509_free(p); }
};
struct FileClose {
    void operator()(std::FILE* p) const { std::fclose(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// Turns a failed OpenSSL or file step into an exception whose text names the step.
void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("certificate generation failed: ") + what);
}

Key new_key() {
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "EVP_EC_gen");
    return key;
}

// Builds the extension from OpenSSL's configuration syntax. The context supplies the two
// certificates that values such as "hash" and "keyid:always" are computed from, so the subject's
// public key must already be set, and the issuer must already carry its own key identifier.
void add_extension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, value);
    const int added = X509_add_ext(cert, ext, -1);
    // X509_add_ext stores a copy, so the extension is freed here either way, and before the check
    // so that a throw does not leak it.
    X509_EXTENSION_free(ext);
    check(added == 1, "X509_add_ext");
}

constexpr long DAY = 24L * 3600;

// True when both halves of the certificate's ECDSA signature take their full 32 bytes. About one signature in 128
// has a half with a leading zero byte, which DER then writes one byte shorter; Wine's certificate check does not
// widen such a half back and refuses the certificate, so every connection of the Windows tests to that service
// failed.
bool signature_halves_are_full(const X509* cert) {
    const ASN1_BIT_STRING* signature = nullptr;
    X509_get0_signature(&signature, nullptr, cert);
    const unsigned char* der = signature->data;
    ECDSA_SIG* decoded = d2i_ECDSA_SIG(nullptr, &der, signature->length);
    check(decoded != nullptr, "d2i_ECDSA_SIG");
    const BIGNUM* r = nullptr;
    const BIGNUM* s = nullptr;
    ECDSA_SIG_get0(decoded, &r, &s);
    const bool full = BN_num_bytes(r) == 32 && BN_num_bytes(s) == 32;
    ECDSA_SIG_free(decoded);
    return full;
}

// Signs with SHA-256, again until the signature suits every client the tests use (each signature is random).
void sign(X509* cert, EVP_PKEY* issuer_key, const char* what) {
    do {
        check(X509_sign(cert, issuer_key, EVP_sha256()) > 0, what);
    } while (!signature_halves_are_full(cert));
}

// Unsigned certificate valid from `from` to `until` seconds from now, with its serial and name.
Cert new_certificate(EVP_PKEY* key, const char* common_name, long serial, long from, long until) {
    Cert cert(X509_new());
    check(cert != nullptr, "X509_new");
    // The field counts from zero: 2 means X.509 version 3, the one that allows extensions.
    check(X509_set_version(cert.get(), 2) == 1, "X509_set_version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1, "serial");
    check(X509_gmtime_adj(X509_getm_notBefore(cert.get()), from) != nullptr, "notBefore");
    check(X509_gmtime_adj(X509_getm_notAfter(cert.get()), until) != nullptr, "notAfter");
    check(X509_set_pubkey(cert.get(), key) == 1, "X509_set_pubkey");
    X509_NAME* name = X509_get_subject_name(cert.get());
    const auto* cn = reinterpret_cast<const unsigned char*>(common_name);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, cn, -1, -1, 0) == 1, "CN");
    return cert;
}

// The callback gets the open file and must return 1 for success, as the PEM_write functions do. An
// existing file is overwritten, and the file is closed on return, even after a throw.
void write_pem(const std::filesystem::path& path, const auto& write) {
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(path.c_str(), "wb"));
    check(file != nullptr, "cannot open output file");
    check(write(file.get()) == 1, "PEM write");
}

struct Authority {
    Key key;
    Cert cert;
};

// Back-dated a day so a clock a little behind does not reject what is meant to be valid.
Authority new_authority(long until) {
    Authority ca{new_key(), nullptr};
    ca.cert = new_certificate(ca.key.get(), "Zanfer Test CA", 1, -DAY, until);
    check(X509_set_issuer_name(ca.cert.get(), X509_get_subject_name(ca.cert.get())) == 1, "issuer");
    add_extension(ca.cert.get(), ca.cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    add_extension(ca.cert.get(), ca.cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    add_extension(ca.cert.get(), ca.cert.get(), NID_subject_key_identifier, "hash");
    sign(ca.cert.get(), ca.key.get(), "sign CA");
    return ca;
}

// Certificate and key are read from one open file, each read going on where the last one stopped,
// so this order must match the order in which keep_test_ca writes them.
Authority kept_authority(const std::filesystem::path& ca_dir) {
    const auto kept = keep_test_ca(ca_dir);
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(kept.c_str(), "rb"));
    check(file != nullptr, "cannot open the kept CA");
    Authority ca{nullptr, Cert(PEM_read_X509(file.get(), nullptr, nullptr, nullptr))};
    ca.key.reset(PEM_read_PrivateKey(file.get(), nullptr, nullptr, nullptr));
    check(ca.cert != nullptr && ca.key != nullptr, "cannot read the kept CA");
    return ca;
}

// Serials of one CA's certificates must differ, and services sharing a kept CA each issue their own.
long random_serial() {
    static std::mt19937 random(std::random_device{}());
    // Starts at 2 because the CA's own certificate has serial 1, and ends at a value that fits a
    // 32-bit long.
    return static_cast<long>(std::uniform_int_distribution<std::int32_t>(2, INT32_MAX)(random));
}

}  // namespace

// Several services may start at once: each writes a candidate of its own and links it into place, and whichever
// link comes first is the CA they all use.
std::filesystem::path keep_test_ca(const std::filesystem::path& ca_dir) {
    const auto kept = ca_dir / "test-ca.pem";
    if (!std::filesystem::exists(kept)) {
        std::filesystem::create_directories(ca_dir);
        // 3650 days are 315,360,000 seconds, which still fits a 32-bit long.
        const Authority fresh = new_authority(3650 * DAY);
        const auto candidate = ca_dir / ("test-ca.pem." + std::to_string(::getpid()) + ".tmp");
        write_pem(candidate, [&](std::FILE* f) {
            return PEM_write_X509(f, fresh.cert.get()) == 1 &&
                           PEM_write_PrivateKey(f, fresh.key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1
                       ? 1
                       : 0;
        });
        std::error_code ignored;
        // A hard link fails if the name already exists, so a CA that another process put there
        // first is never replaced. The candidate is complete and closed by now, so no reader can
        // find a half-written file under the kept name. Losing the race is no error, hence the
        // ignored code.
        std::filesystem::create_hard_link(candidate, kept, ignored);
        // Removes only the candidate's name; a linked file lives on under the kept one.
        std::filesystem::remove(candidate, ignored);
    }
    return kept;
}

CertificateFiles write_test_certificates(const std::filesystem::path& dir, ServerCertificate kind,
                                         const std::filesystem::path& ca_dir) {
    const Authority authority = ca_dir.empty() ? new_authority(30 * DAY) : kept_authority(ca_dir);
    const Cert& ca = authority.cert;
    const Key& ca_key = authority.key;

    Key server_key = new_key();
    const bool expired = kind == ServerCertificate::expired;
    const bool other_host = kind == ServerCertificate::other_host;
    Cert server =
        new_certificate(server_key.get(), other_host ? "other.invalid" : "localhost",
                        ca_dir.empty() ? 2 : random_serial(), expired ? -30 * DAY : -DAY, expired ? -DAY : 30 * DAY);
    check(X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) == 1, "issuer");
    add_extension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    add_extension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature");
    add_extension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    add_extension(server.get(), ca.get(), NID_subject_alt_name,
                  other_host ? "DNS:other.invalid" : "IP:127.0.0.1,DNS:localhost");
    add_extension(server.get(), ca.get(), NID_subject_key_identifier, "hash");
    add_extension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    sign(server.get(), ca_key.get(), "sign server");

    CertificateFiles files{dir / "ca.pem", dir / "server.pem", dir / "server-key.pem"};
    write_pem(files.ca, [&](std::FILE* f) { return PEM_write_X509(f, ca.get()); });
    write_pem(files.cert, [&](std::FILE* f) { return PEM_write_X509(f, server.get()); });
    write_pem(files.key, [&](std::FILE* f) {
        return PEM_write_PrivateKey(f, server_key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace zanfer::test_support
