#pragma once

#include <memory>
#include <string>
#include <utility>

#include "platform/core/async_operation.h"
#include "platform/core/routine.h"
#include "platform/io/bundle_archive.h"

namespace AssetBundleLoading {

// An asynchronous result: done with a value, or failed with an error text.
template <class T>
class AsyncResult : public cd::AsyncOperation {
public:
    T result{};

    void Succeed(T value) {
        result = std::move(value);
        Complete();
    }
    void Fail(std::string error) { Complete(error.empty() ? std::string("unknown failure") : std::move(error)); }
    bool failed() const { return isDone() && !error().empty(); }
};

// An open bundle, or null when there is none.
using BundleResult = AsyncResult<std::shared_ptr<cd::BundleArchive>>;
// Whether it worked.
using FlagResult = AsyncResult<bool>;

// For routines: co_await Done(op) goes on once the operation is done.
inline cd::WaitUntil Done(std::shared_ptr<cd::AsyncOperation> op) {
    return cd::WaitUntil([op = std::move(op)] { return op->isDone(); });
}

}  // namespace AssetBundleLoading
