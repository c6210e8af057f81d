// The outcome of every service operation: its value, or one message meant to
// be shown to the user as it stands, with what is known of its cause beside it.
#pragma once

#include <string>
#include <utility>
#include <variant>

#include "api/failure_cause.h"

namespace zanfer::api {

// Tag for building a failed result: ApiResult<T>{Failure{"builder error"}}, or with its cause,
// Failure{"error sending request for url (...)", FailureCause::NameNotResolved}.
struct Failure {
    std::string message;
    FailureCause cause = FailureCause::None;
};

template <typename T>
class [[nodiscard]] ApiResult {
  public:
    ApiResult(T value) : state_(std::in_place_index<0>, std::move(value)) {}  // NOLINT(google-explicit-constructor)
    ApiResult(Failure failure)
        : state_(std::in_place_index<1>, std::move(failure)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }

    // The failure message and its cause; only valid when !ok().
    const std::string& error() const { return std::get<1>(state_).message; }
    FailureCause cause() const { return std::get<1>(state_).cause; }
    const Failure& failure() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

template <>
class [[nodiscard]] ApiResult<void> {
  public:
    ApiResult() = default;
    ApiResult(Failure failure) : failed_(true), failure_(std::move(failure)) {}  // NOLINT(google-explicit-constructor)

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return failure_.message; }
    FailureCause cause() const { return failure_.cause; }
    const Failure& failure() const { return failure_; }

  private:
    bool failed_ = false;
    Failure failure_;
};

}  // namespace zanfer::api
