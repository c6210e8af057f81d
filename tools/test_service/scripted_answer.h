// A canned answer a test can put in front of the service's own behaviour for one path.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zanfer::test_support {

enum class AnswerBehaviour {
    normal,            // answer at once
    stall,             // hold the answer until release_stalled() or the service stops
    close_connection,  // drop the connection without answering (mid-body for uploads)
    answer_early,      // answer once the head is in, leave the body unread and reset the connection under the sender
    read_slowly,       // take the body in slowly, as a service on a poor line does, then answer
    endless_body,      // answer with the body over and over without end, as fast as it goes, under a Content-Length
                       // no client reaches
    endless_trickle,   // answer with the body over and over without end in small chunks, a pause between them
};

enum class AnswerRepeat { once, always };

struct ScriptedAnswer {
    int status = 200;
    std::string body;
    // The whole header value, so a charset can be named; empty sends no Content-Type at all.
    std::string content_type = "application/json";
    std::vector<std::pair<std::string, std::string>> headers;
    AnswerBehaviour behaviour = AnswerBehaviour::normal;
    AnswerRepeat repeat = AnswerRepeat::once;
};

// Shorthands, since designated initializers that skip members trip -Wmissing-field-initializers.
inline ScriptedAnswer answer(int status, std::string body, std::string content_type = "application/json") {
    ScriptedAnswer a;
    a.status = status;
    a.body = std::move(body);
    a.content_type = std::move(content_type);
    return a;
}

inline ScriptedAnswer with_behaviour(ScriptedAnswer a, AnswerBehaviour behaviour) {
    a.behaviour = behaviour;
    return a;
}

}  // namespace zanfer::test_support
