/*
 * Plays the part of an advertising service inside the process: requests go into a time-stamped
 * record, and outcomes arrive later through timed calls. Start creates a manager, holds it weakly
 * and schedules its start result with After. Waiting calls sit in one shared state until
 * PostDueCalls, run as a poll system, passes them to the engine. Settings are read when Start is
 * called, so Configure has to come first.
 */
#include "platform/services/ad_service.h"

#include <algorithm>

#include "platform/core/app_static.h"
#include "platform/core/engine.h"
#include "platform/core/time.h"

namespace cd {
namespace {

struct PendingCall {
    double due;
    // Breaks ties between calls with the same due time, so they run in the order they were made.
    uint64_t seq;
    std::function<void()> fn;
};

struct AdServiceState {
    AdServiceSettings settings;
    AdAudience audience = AdAudience::NotSet;
    AdConsent consent = AdConsent::Unknown;
    std::vector<AdRequest> requests;
    // Weak handles, so this list never keeps a manager alive after its owner drops it.
    std::vector<std::weak_ptr<AdManager>> managers;
    bool bannerShown = false;
    AdBannerPosition bannerPosition = AdBannerPosition::BottomCenter;
    std::vector<PendingCall> pending;
    uint64_t seq = 0;
    uint64_t systemId = 0;  // the poll system of this run's engine; 0 until the first timed call
};

AppStatic<AdServiceState> state;

// Same tolerance as Engine::RunSeconds, so "after 30 s" is met by 1800 frames of 1/60 s.
constexpr double kTimeEpsilon = 1e-9;

// Hands the calls that are due to the engine, which runs them in this frame's completion phase
// (the poll systems run just before it), in the order they fell due.
void PostDueCalls() {
    double now = Time::realtimeSinceStartup();
    auto& pending = state->pending;
    std::vector<PendingCall> due;
    for (auto it = pending.begin(); it != pending.end();) {
        if (it->due <= now + kTimeEpsilon) {
            due.push_back(std::move(*it));
            it = pending.erase(it);
        } else {
            ++it;
        }
    }
    // The queue is in request order, not due order. In a long frame, a call made at 0 s for 5 s
    // and one made at 1 s for 0.5 s can both be due; sorting runs the second (1.5) before the
    // first (5.0).
    std::sort(due.begin(), due.end(), [](const PendingCall& a, const PendingCall& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& call : due) Engine::Current().Post(std::move(call.fn));
}

}  // namespace

void AdService::Configure(AdServiceSettings settings) { state->settings = std::move(settings); }
const AdServiceSettings& AdService::Settings() { return state->settings; }

void AdService::SetTaggedAudience(AdAudience audience) { state->audience = audience; }
AdAudience AdService::TaggedAudience() { return state->audience; }
void AdService::SetUserConsent(AdConsent consent) { state->consent = consent; }
AdConsent AdService::UserConsent() { return state->consent; }

std::shared_ptr<AdManager> AdService::Start(AdManager::InitListener listener) {
    std::shared_ptr<AdManager> manager(new AdManager(std::move(listener)));
    state->managers.push_back(manager);
    std::erase_if(state->managers, [](const std::weak_ptr<AdManager>& m) { return m.expired(); });
    Record("init");
    const AdServiceSettings& s = state->settings;
    // Outcome and error are copied now, so a Configure call during the start-up wait does not
    // change this start.
    std::string error = s.startSucceeds ? std::string() : s.startError;
    After(s.startSeconds, [weak = std::weak_ptr<AdManager>(manager), ok = s.startSucceeds, error] {
        if (auto m = weak.lock()) m->FinishStart(ok, error);
    });
    return manager;
}

void AdService::AppReturned() {
    // Iterates over a copy, because a Start call made while a manager reacts would change the
    // vector under the loop.
    auto managers = state->managers;
    for (auto& weak : managers)
        if (auto m = weak.lock()) m->AppReturned();
}

bool AdService::BannerShown() { return state->bannerShown; }
AdBannerPosition AdService::BannerPosition() { return state->bannerPosition; }

const std::vector<AdRequest>& AdService::Requests() { return state->requests; }

std::vector<std::string> AdService::RequestKinds() {
    std::vector<std::string> kinds;
    kinds.reserve(state->requests.size());
    for (auto& r : state->requests) kinds.push_back(r.kind);
    return kinds;
}

void AdService::Record(std::string kind, std::string detail) {
    state->requests.push_back({std::move(kind), Time::realtimeSinceStartup(), std::move(detail)});
}

void AdService::SetBanner(bool shown, AdBannerPosition position) {
    state->bannerShown = shown;
    // Hiding keeps the last position, so BannerPosition still reports where the banner was.
    if (shown) state->bannerPosition = position;
}

void AdService::After(double realSeconds, std::function<void()> fn) {
    if (realSeconds <= 0) {
        Engine::Current().Post(std::move(fn));
        return;
    }
    state->pending.push_back({Time::realtimeSinceStartup() + realSeconds, ++state->seq, std::move(fn)});
    // One poll system serves all timed calls, so it is added with the first and its id stops a
    // second registration.
    if (state->systemId == 0) state->systemId = Engine::Current().AddSystem(SystemSlot::Poll, PostDueCalls);
}

}  // namespace cd
