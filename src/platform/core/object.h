#pragma once

#include <cstdint>
#include <string>

namespace cd {

// A slot index plus a generation: a handle to a destroyed object never resolves, even when its
// slot has been reused for a newer object.
struct Handle {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is the null handle
    bool operator==(const Handle&) const = default;
};

// Base of scene objects and components: something a weak handle can point at.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Handle handle() const { return handle_; }
    // True from the moment Destroy is requested until the object is gone at the end of the frame.
    bool destroyRequested() const { return destroyRequested_; }

    // The object a handle points at while it lives: null once its destroy has been requested (see
    // the lifetime rule in ref.h). What Ref, events and delayed calls go by.
    static Object* ResolveLive(Handle h);
    // The object still in memory, also during the rest of the frame after its destroy was
    // requested: only for the engine, which runs its last callbacks at the end of the frame.
    static Object* Resolve(Handle h);
    // Live objects of either kind, for the run summary and the benchmarks.
    static size_t LiveCount();

protected:
    friend class Engine;
    bool destroyRequested_ = false;

private:
    Handle handle_;
};

// Destroys a scene object (with its children) or a component at the end of the frame, or after
// a delay in seconds of game time.
void Destroy(Object* object, float delaySeconds = 0.0f);

}  // namespace cd
