/*
 * Turns JSON values into length-prefixed CBOR messages and reads the prefix and the payload back
 * in separate steps.
 */
#include "test_service/remote_codec.h"

namespace zanfer::test_support {

std::string encode_message(const nlohmann::json& value) {
    std::string message(MESSAGE_HEADER_SIZE, '\0');
    nlohmann::json::to_cbor(value, message);
    const std::size_t length = message.size() - MESSAGE_HEADER_SIZE;
    for (std::size_t i = 0; i < MESSAGE_HEADER_SIZE; ++i) {
        // A length of 300 is written as the bytes 0, 0, 1, 44.
        message[i] = static_cast<char>((length >> (8 * (MESSAGE_HEADER_SIZE - 1 - i))) & 0xFFU);
    }
    return message;
}

std::size_t payload_length(std::string_view header) {
    std::size_t length = 0;
    for (const char byte : header.substr(0, MESSAGE_HEADER_SIZE)) {
        // Without the cast, a byte from 0x80 up could be sign-extended and spoil the higher bits.
        length = (length << 8) | static_cast<unsigned char>(byte);
    }
    return length;
}

nlohmann::json decode_payload(std::string_view payload) { return nlohmann::json::from_cbor(payload); }

}  // namespace zanfer::test_support
