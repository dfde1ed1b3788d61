#pragma once

#include "app/log/errors.h"
#include "platform/http_client.h"
#include "support/await_task.h"
#include "support/loopback_http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace corvane::test {

using namespace std::chrono_literals;

// Limits short enough for a fast suite; each test scales the one it is about.
inline HttpClientOptions loopbackOptions(const LoopbackHttpServer& server, PlainHttp plainHttp = PlainHttp::loopback) {
  HttpClientOptions options;
  options.userAgent = "corvane-test";
  options.connectTimeout = 2s;
  options.sendTimeout = 2s;
  options.receiveTimeout = 2s;
  options.plainHttp = plainHttp;
  options.tls = server.clientTls();
  return options;
}

// The HttpClientException the task ends with; a failed expectation when it succeeds or throws
// anything else.
template <typename T>
std::optional<HttpClientException> failureOf(QCoro::Task<T> task) {
  try {
    awaitTask(std::move(task));
  } catch (const HttpClientException& error) {
    return error;
  } catch (const std::exception& error) {
    ADD_FAILURE() << "unexpected failure: " << error.what();
    return std::nullopt;
  }
  ADD_FAILURE() << "the request succeeded";
  return std::nullopt;
}

inline QString kindOf(const std::optional<HttpClientException>& failure) {
  return failure ? enumName(failure->failureKind()) : QStringLiteral("(none)");
}

} // namespace corvane::test
