// What the logon proxy (logon_proxy.h) asks of its clients and what it saw of them.
#pragma once

#include "test_service/recorded_request.h"

namespace zanfer::test_support {

enum class ProxyLogon {
    // Connection-based, in two steps as NTLM goes: the first CONNECT is refused with "Proxy-Authenticate: NTLM",
    // an NTLM negotiate message is answered with a challenge, and an authenticate message sent after it on the
    // same connection opens the tunnel. The messages' cryptography is not checked: only their order.
    two_step,
    // "Proxy-Authenticate: Basic": the tunnel opens for the expected user and password alone.
    basic,
};

struct ProxyExchange {
    RecordedRequest request;  // the CONNECT as sent: target, headers, and the connection to the proxy it came on
    int status = 0;           // the proxy's answer: 407, or 200 for a tunnel opened
};

}  // namespace zanfer::test_support
