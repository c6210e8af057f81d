/*
 * Reads a failure's cause from the status number alone; 403 or 500, for instance, gives None.
 */
#include "api/failure_cause.h"

namespace zanfer::api {

FailureCause cause_of_status(long status) {
    switch (status) {
        case 401:
            return FailureCause::ApiKeyRejected;
        case 407:
            return FailureCause::Proxy;
        default:
            return FailureCause::None;
    }
}

}  // namespace zanfer::api
