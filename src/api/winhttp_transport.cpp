// The Windows HTTP transport. Placeholder until WinHTTP carries the requests: every exchange fails before
// anything is sent.
#include <memory>

#include "api/http_transport.h"

namespace zanfer {
namespace {

class UnavailableTransport final : public HttpTransport {
  public:
    TransportResult send(const HttpRequest& /*request*/) override { return TransportFailure::Builder; }
};

}  // namespace

std::unique_ptr<HttpTransport> make_default_transport() { return std::make_unique<UnavailableTransport>(); }

}  // namespace zanfer
