/*
 * Checks the decoders that turn the service's JSON answers into records, and the encoder of the
 * update body. The file-list tests build their input from one sample record, kept both as a struct
 * and as raw JSON members, and vary one member at a time. Decoding is all or nothing: an answer
 * gives complete records or nullopt. Each record may come as an object with named members or as an
 * array of values in declaration order.
 */
#include "api/json/records.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zanfer::api {
namespace {

// Filled by position, so it must stay in step with the raw members below. Fields of like type hold
// different values (7 and 3, false and true), which makes a decoder that swaps them fail.
const ZanferFile SAMPLE{
    "abc123",
    "report.pdf",
    2048,
    "2024-05-01 10:00",
    "2024-05-08 10:00",
    7,
    false,
    3,
    "hello",
    true,
    {"10.0.0.1", "192.168.1.0/24"},
};

// The members of SAMPLE as raw JSON, in declaration order.
const std::vector<std::pair<std::string, std::string>> SAMPLE_MEMBERS = {
    {"id", R"("abc123")"},
    {"filename", R"("report.pdf")"},
    {"size", "2048"},
    {"uploaded_at", R"("2024-05-01 10:00")"},
    {"expires_at", R"("2024-05-08 10:00")"},
    {"remaining_days", "7"},
    {"expired", "false"},
    {"download_count", "3"},
    {"comment", R"("hello")"},
    {"has_password", "true"},
    {"ip_allowlist", R"(["10.0.0.1","192.168.1.0/24"])"},
};

// SAMPLE as a JSON object with one member's raw value replaced, or left out when
// `value` is nullopt; `extra` is appended as further raw members.
std::string file_object(const std::string& key = "", std::optional<std::string> value = "",
                        const std::string& extra = "") {
    // With the default key "" no member name matches, so the sample comes out unchanged.
    // file_object("size", "0") changes only that member to "size":0, and the value is pasted in
    // raw, so a JSON string has to bring its own quotes.
    std::string json = "{";
    for (const auto& [name, raw] : SAMPLE_MEMBERS) {
        if (name == key && !value) continue;
        // Looks at what has been written rather than at an index, so leaving out the first member,
        // "id", does not leave a comma right after the brace.
        if (json.size() > 1) json += ",";
        // Reading `value` is valid here because a matching name without a value was skipped above.
        json += "\"" + name + "\":" + (name == key ? *value : raw);
    }
    if (!extra.empty()) json += "," + extra;
    return json + "}";
}

// The array form, values without names. A count of 10 drops the last member, and 12 wraps round
// and adds the first value again, giving a record one too short or one too long.
std::string file_array(std::size_t count = SAMPLE_MEMBERS.size()) {
    std::string json = "[";
    for (std::size_t i = 0; i < count; ++i) {
        json += (i == 0 ? "" : ",") + SAMPLE_MEMBERS[i % SAMPLE_MEMBERS.size()].second;
    }
    return json + "]";
}

// Takes a plain function pointer, which a lambda without captures converts to. The change is made
// to a copy, so the shared sample stays as it is.
ZanferFile sample_with(void (*change)(ZanferFile&)) {
    ZanferFile file = SAMPLE;
    change(file);
    return file;
}

// The number rows sit on the limits of their types: size reaches the unsigned 64-bit maximum, and
// remaining_days the signed minimum. Unknown members are skipped however deeply they nest.
TEST(DecodeFileList, AcceptsWhatTheServiceMaySend) {
    ZanferFile second = SAMPLE;
    second.id = "zz9";
    const struct {
        std::string json;
        std::vector<ZanferFile> expected;
    } cases[] = {
        {"[]", {}},
        {" [ ] \n", {}},
        {"[" + file_object() + "]", {SAMPLE}},
        {"[" + file_object() + "," + file_object("id", "\"zz9\"") + "]", {SAMPLE, second}},
        {"[" + file_object("", "", R"("url":"https://x/f/abc123","n":1.5e3,"z":null,"deep":{"a":[1,{"b":[]}]})") + "]",
         {SAMPLE}},
        {"[" + file_object("comment", "\"\"") + "]", {sample_with([](ZanferFile& f) { f.comment.clear(); })}},
        {"[" + file_object("size", "0") + "]", {sample_with([](ZanferFile& f) { f.size = 0; })}},
        {"[" + file_object("size", "18446744073709551615") + "]",
         {sample_with([](ZanferFile& f) { f.size = 18446744073709551615ULL; })}},
        {"[" + file_object("remaining_days", "-2") + "]", {sample_with([](ZanferFile& f) { f.remaining_days = -2; })}},
        {"[" + file_object("remaining_days", "-9223372036854775808") + "]",
         {sample_with([](ZanferFile& f) { f.remaining_days = std::numeric_limits<std::int64_t>::min(); })}},
        {"[" + file_object("download_count", "0") + "]", {sample_with([](ZanferFile& f) { f.download_count = 0; })}},
        {"[" + file_object("download_count", "9223372036854775807") + "]",
         {sample_with([](ZanferFile& f) { f.download_count = std::numeric_limits<std::int64_t>::max(); })}},
        {"[" + file_object("ip_allowlist", "[]") + "]", {sample_with([](ZanferFile& f) { f.ip_allowlist.clear(); })}},
        {"[" + file_object("filename", R"("\u8cc7\u6599 \"v2\".pdf")") + "]",
         {sample_with([](ZanferFile& f) { f.filename = "資料 \"v2\".pdf"; })}},
        {"[" + file_array() + "]", {SAMPLE}},
    };
    for (const auto& c : cases) {
        // The optional equals the vector only if it holds one, so "[]" must give an empty list and
        // not nullopt.
        EXPECT_EQ(decode_file_list(c.json), c.expected) << c.json;
    }
}

TEST(DecodeFileList, KeysAreComparedAfterEscapes) {
    std::string json = file_object();
    json.replace(json.find("\"id\""), 4, R"("\u0069d")");
    EXPECT_EQ(decode_file_list("[" + json + "]"), std::vector<ZanferFile>{SAMPLE});
}

TEST(DecodeFileList, RefusesTheWholeAnswerOnAnyFault) {
    const std::string refused[] = {
        "",
        "{}",
        file_object(),
        R"({"detail":"Invalid API key"})",
        "[" + file_object() + "] x",
        "[" + file_object() + ",]",
        "[" + file_object() + "," + file_object("size", "-1") + "]",
        "[" + file_object("comment", "null") + "]",
        "[" + file_object("comment", std::nullopt) + "]",
        "[" + file_object("ip_allowlist", std::nullopt) + "]",
        "[" + file_object("id", "5") + "]",
        "[" + file_object("size", "-1") + "]",
        "[" + file_object("size", "1.5") + "]",
        "[" + file_object("size", "1e3") + "]",
        "[" + file_object("size", "1.0") + "]",
        "[" + file_object("size", "\"2048\"") + "]",
        "[" + file_object("size", "18446744073709551616") + "]",
        "[" + file_object("remaining_days", "9223372036854775808") + "]",
        "[" + file_object("remaining_days", "-9223372036854775809") + "]",
        "[" + file_object("expired", "0") + "]",
        "[" + file_object("expired", "\"false\"") + "]",
        "[" + file_object("has_password", "null") + "]",
        "[" + file_object("ip_allowlist", "\"10.0.0.1\"") + "]",
        "[" + file_object("ip_allowlist", "[\"10.0.0.1\",null]") + "]",
        "[" + file_object("ip_allowlist", "null") + "]",
        "[" + file_object("", "", R"("size":2048)") + "]",
        "[" + file_object("", "", R"("\u0073ize":2048)") + "]",
        "[" + file_object("", "", R"("extra":1e999)") + "]",
        "[" + file_object("", "", R"("extra":179769313486231587e291)") + "]",
        "[" + file_object("id", std::nullopt, R"("Id":"abc123")") + "]",
        "[" + file_array(10) + "]",
        "[" + file_array(12) + "]",
    };
    for (const auto& json : refused) {
        EXPECT_EQ(decode_file_list(json), std::nullopt) << json;
    }
}

// Both forms must give the same record: the object may carry an unknown "plan", while the array
// relies on position alone.
TEST(DecodeQuota, AcceptsObjectAndArrayForms) {
    const QuotaInfo expected{"alice", 1048576, 0, 100};
    EXPECT_EQ(decode_quota(R"({"username":"alice","used_bytes":1048576,"max_mb":0,"file_max_mb":100,"plan":"free"})"),
              expected);
    EXPECT_EQ(decode_quota(R"(["alice",1048576,0,100])"), expected);
}

// An array must have exactly four values, so three and five both fail, and a negative max_mb is
// refused where zero is accepted.
TEST(DecodeQuota, RefusesIncompleteOrMistypedAnswers) {
    const std::string refused[] = {
        R"({"detail":"Invalid API key"})",
        R"({"username":"alice","used_bytes":1,"max_mb":2})",
        R"({"username":"alice","used_bytes":1,"max_mb":-1,"file_max_mb":3})",
        R"({"username":null,"used_bytes":1,"max_mb":2,"file_max_mb":3})",
        R"(["alice",1,2])",
        R"(["alice",1,2,3,4])",
        "[]",
        "<html>",
    };
    for (const auto& json : refused) {
        EXPECT_EQ(decode_quota(json), std::nullopt) << json;
    }
}

TEST(DecodeUploadLimit, AcceptsZeroAndUnknownKeys) {
    EXPECT_EQ(decode_upload_limit(R"({"file_max_mb":0})"), UploadLimit{0});
    EXPECT_EQ(decode_upload_limit(R"({"guest":true,"file_max_mb":100})"), UploadLimit{100});
    EXPECT_EQ(decode_upload_limit("[5]"), UploadLimit{5});
}

// A bare 5 is refused although [5] is accepted: the value must sit in an object or array.
// Repeating the key fails even when both values agree.
TEST(DecodeUploadLimit, RefusesAnythingElse) {
    const std::string refused[] = {
        "{}",
        R"({"file_max_mb":null})",
        R"({"file_max_mb":1.0})",
        R"({"file_max_mb":"5"})",
        R"({"file_max_mb":1,"file_max_mb":1})",
        "[]",
        "[1,2]",
        "5",
        "",
    };
    for (const auto& json : refused) {
        EXPECT_EQ(decode_upload_limit(json), std::nullopt) << json;
    }
}

TEST(EncodeUpdateBody, WritesCompactMembersInOrder) {
    const struct {
        std::string comment;
        std::string password;
        std::vector<std::string> allowlist;
        std::string expected;
    } cases[] = {
        {"", "", {}, R"({"comment":"","download_password":"","ip_allowlist":[]})"},
        {"line one\nsaid \"hi\" \\ \t",
         "pw",
         {"10.0.0.1", "192.168.0.0/16"},
         R"({"comment":"line one\nsaid \"hi\" \\ \t","download_password":"pw","ip_allowlist":["10.0.0.1","192.168.0.0/16"]})"},
        {"社内資料です", "パス", {}, R"({"comment":"社内資料です","download_password":"パス","ip_allowlist":[]})"},
        {std::string("\x01", 1), "", {}, R"({"comment":"\u0001","download_password":"","ip_allowlist":[]})"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encode_update_body(c.comment, c.password, c.allowlist), c.expected) << c.comment;
    }
}

}  // namespace
}  // namespace zanfer::api
