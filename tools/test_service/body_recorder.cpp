/*
 * Hashes and counts a request body piece by piece, and holds a copy only while the total stays
 * within RecordedRequest::MAX_KEPT_BODY. Pieces go in through add; finish_into turns the state
 * into the record's fields and starts over, so one recorder serves body after body.
 */
#include "test_service/body_recorder.h"

#include <openssl/evp.h>

#include <stdexcept>

namespace zanfer::test_support {

struct BodyRecorder::Digest {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Digest() { EVP_MD_CTX_free(ctx); }
};

BodyRecorder::BodyRecorder() : digest_(std::make_unique<Digest>()) {
    if (digest_->ctx == nullptr) throw std::runtime_error("EVP_MD_CTX_new failed");
    reset();
}

BodyRecorder::~BodyRecorder() = default;

void BodyRecorder::reset() {
    EVP_DigestInit_ex(digest_->ctx, EVP_sha256(), nullptr);
    size_ = 0;
    kept_.clear();
    keeping_ = true;
}

void BodyRecorder::add(std::string_view bytes) {
    EVP_DigestUpdate(digest_->ctx, bytes.data(), bytes.size());
    size_ += bytes.size();
    if (keeping_ && size_ <= RecordedRequest::MAX_KEPT_BODY) {
        kept_.append(bytes);
    } else if (keeping_) {
        // A body over the limit is not kept in part: the prefix goes, and its memory with it,
        // while hashing and counting continue.
        keeping_ = false;
        kept_.clear();
        kept_.shrink_to_fit();
    }
}

void BodyRecorder::finish_into(RecordedRequest& record) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest_->ctx, md, &length);
    static constexpr char HEX[] = "0123456789abcdef";
    record.body_sha256.clear();
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: the byte 0x3a becomes "3a".
        record.body_sha256 += HEX[md[i] >> 4];
        record.body_sha256 += HEX[md[i] & 0x0f];
    }
    record.body_size = size_;
    record.body = keeping_ ? std::move(kept_) : std::string{};
    // A finished digest context takes no more data until it is initialised again.
    reset();
}

}  // namespace zanfer::test_support
