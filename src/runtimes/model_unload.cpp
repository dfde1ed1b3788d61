/*
 * Asks local runtimes to give back memory, in two passes over LocalRuntimeDrivers. The first pass
 * asks for the named model and stops at the first runtime that confirms. The second runs only when
 * chasing and nothing was confirmed: it lists what each runtime in the order holds and unloads
 * those models one by one. Each request runs under its own LimitedRequest, and a failure is logged
 * and passed over. Cancellation is checked between requests, and once it is seen the answer is
 * false.
 */
#include "runtimes/model_unload.h"

#include "app/log/errors.h"
#include "app/log/log.h"
#include "runtimes/model_activities.h"
#include "runtimes/runtime_endpoints.h"

#include <QTimer>

namespace corvane::runtimes {

namespace {

// One request of the chase: its own handle, canceled by the caller's or when the limit passes,
// which closes the request.
class LimitedRequest {
 public:
  LimitedRequest(const std::shared_ptr<CancelToken>& parent, std::chrono::milliseconds limit) : token_(CancelToken::create()) {
    if (parent) {
      // A parent canceled earlier will not signal again, so its state is copied before connecting
      // to it.
      if (parent->isCancelled()) token_->cancel(parent->reason());
      // The raw pointer is deliberate: a shared one would be held by the connection, which ends
      // only with the token, so the token would live as long as the parent.
      QObject::connect(parent.get(), &CancelToken::cancelled, token_.get(), [token = token_.get()](const QString& why) { token->cancel(why); });
    }
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, token_.get(), [this] {
      // Set before the cancel, so code woken by it already finds the flag.
      timedOut_ = true;
      token_->cancel(QStringLiteral("The runtime did not answer in time."));
    });
    // The limit counts from construction, so build the object right before its request.
    timer_.start(limit);
    limit_ = limit;
  }
  const std::shared_ptr<CancelToken>& token() const { return token_; }
  // Throws the time-out when the limit ended the request.
  void throwIfTimedOut() const {
    // Needed after each call because a driver may swallow the cancel: OllamaDriver::unloadModel
    // turns it into false, which would otherwise pass for a refusal.
    if (timedOut_) throw TimeoutException(QStringLiteral("The runtime did not answer in time."), limit_.count());
  }

 private:
  std::shared_ptr<CancelToken> token_;
  QTimer timer_;
  bool timedOut_ = false;
  std::chrono::milliseconds limit_{0};
};

bool canceled(const std::shared_ptr<CancelToken>& handle) { return handle && handle->isCancelled(); }

IdLogField byField(const QString& runtime) { return IdLogField(QStringLiteral("by"), runtime); }

} // namespace

QCoro::Task<bool> ModelUnloader::runModelUnload(QString endpoint, QString model, QString runtimeId, bool chase,
                                                std::shared_ptr<CancelToken> handle) {
  // The lambda may capture by reference, since the parameters live in this coroutine's frame until
  // the awaited chase ends.
  co_return co_await trackModelActivity(
      model, [&] { return unloadChase(endpoint, model, runtimeId, chase, handle); }, ModelActivity::Kind::unloading, activities_);
}

QCoro::Task<bool> ModelUnloader::unloadChase(QString endpoint, QString model, QString runtimeId, bool chase,
                                             std::shared_ptr<CancelToken> handle) {
  Log::debug(QStringLiteral("[unload] asked"), {IdLogField(QStringLiteral("model"), model), UrlLogField(QStringLiteral("at"), endpoint),
                                                IdLogField(QStringLiteral("labelled"), runtimeId)});
  const QStringList order = localRuntimeOrder(runtimeId);
  const QStringList runtimes = chase ? order : QStringList{runtimeId};
  for (const QString& runtime : runtimes) {
    if (canceled(handle)) co_return false;
    // Kept rather than thrown on, so the next runtime is still asked.
    std::exception_ptr failure;
    bool freed = false;
    try {
      LimitedRequest request(handle, requestLimit_);
      freed = co_await drivers_.driverFor(runtime).unloadModel(endpoint, model, request.token());
      request.throwIfTimedOut();
    } catch (...) {
      failure = std::current_exception();
    }
    // Tested before freed, which can already be true when the time-out throws.
    if (failure) {
      Log::warn(QStringLiteral("[unload] failed"), {byField(runtime), ErrorKindLogField(QStringLiteral("err"), failure)});
    } else if (freed) {
      Log::debug(QStringLiteral("[unload] freed"), {byField(runtime)});
      co_return true;
    } else {
      Log::debug(QStringLiteral("[unload] declined"), {byField(runtime)});
    }
  }
  if (canceled(handle)) co_return false;
  if (!chase) {
    Log::warn(QStringLiteral("[unload] not freed, and not chasing further"), {byField(runtimeId)});
    co_return false;
  }

  int freedResident = 0;
  for (const QString& runtime : order) {
    if (canceled(handle)) co_return false;
    std::exception_ptr failure;
    try {
      LocalRuntimeDriver& driver = drivers_.driverFor(runtime);
      QStringList resident;
      {
        // The inner block ends this limit before the unloads start; each of those gets a full
        // limit of its own.
        LimitedRequest request(handle, requestLimit_);
        resident = co_await driver.residentModels(endpoint, request.token());
        request.throwIfTimedOut();
      }
      Log::debug(QStringLiteral("[unload] swept"), {byField(runtime), CountLogField(QStringLiteral("resident"), resident.size())});
      for (const QString& held : resident) {
        if (canceled(handle)) co_return false;
        LimitedRequest request(handle, requestLimit_);
        const bool freed = co_await driver.unloadModel(endpoint, held, request.token());
        // A time-out here leaves this runtime's remaining models alone, but models already freed
        // stay counted and the next runtime is still swept.
        request.throwIfTimedOut();
        if (freed) {
          Log::debug(QStringLiteral("[unload] freed a resident model"), {IdLogField(QStringLiteral("model"), held), byField(runtime)});
          ++freedResident;
        }
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) Log::warn(QStringLiteral("[unload] sweep failed"), {byField(runtime), ErrorKindLogField(QStringLiteral("err"), failure)});
  }
  if (canceled(handle)) co_return false;
  // True means that at least one resident model went, not necessarily the named one.
  if (freedResident > 0) co_return true;
  Log::debug(QStringLiteral("[unload] nothing freed"));
  co_return false;
}

} // namespace corvane::runtimes
