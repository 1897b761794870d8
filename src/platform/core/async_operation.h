#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace cd {

// An engine operation that completes on the main thread some frames later: a scene load, a
// resource load. Completion callbacks run in the first phase of a frame, in the order the
// operations completed.
class AsyncOperation : public std::enable_shared_from_this<AsyncOperation> {
public:
    virtual ~AsyncOperation() = default;

    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    // Empty unless the operation failed.
    const std::string& error() const { return error_; }

    // For scene loads: while false, the load stops at 0.9 and the scene is not activated.
    bool allowSceneActivation = true;

    // Runs once when done; at once (in the next completion phase) if it is done already.
    void OnCompleted(std::function<void(AsyncOperation&)> fn);

    // For the engine and for tests that stand in for an engine operation.
    void SetProgress(float p) { progress_ = p; }
    void Complete(std::string error = {});

private:
    float progress_ = 0.0f;
    bool done_ = false;
    std::string error_;
    std::vector<std::function<void(AsyncOperation&)>> callbacks_;
};

}  // namespace cd
