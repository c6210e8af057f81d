// Why an operation failed, as far as the place that saw it fail can tell: carried beside the failure's message,
// which stays in the words of whatever produced it, so that a face can say the cause in its own language.
#pragma once

namespace zanfer::api {

enum class FailureCause {
    None,             // nothing known beyond the message
    NameNotResolved,  // the service's host name does not resolve
    CannotConnect,    // the connection was refused, or the host cannot be reached
    Certificate,      // the service's certificate cannot be verified
    ConnectTimeout,   // setting the connection up took longer than its limit
    Proxy,            // the proxy cannot be reached, or refused the way through
    ApiKeyRejected,   // the service answered 401: the key is wrong or was removed
    Folder,           // the path to upload names a folder
    UnreadableFile,   // the file to upload cannot be opened or read
};

// The cause an answer's status code tells by itself: a refused key (401), a proxy that wants credentials it was
// not given (407); None for any other status.
FailureCause cause_of_status(long status);

}  // namespace zanfer::api
