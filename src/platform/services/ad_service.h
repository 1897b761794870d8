#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/ad_manager.h"
#include "platform/services/ad_service_settings.h"

namespace cd {

enum class AdAudience { NotSet, NotChildren, Children };
enum class AdConsent { Unknown, Accepted, Denied };

// Something the service was asked for and did, with the real time it happened at:
//   {"init"}, {"banner", "bottom_center"}, {"hide_banner"}, {"interstitial"},
//   {"rewarded", "completed" | "closed"} (the outcome the settings chose when it started),
//   {"return_ad"}.
struct AdRequest {
    std::string kind;
    double time = 0.0;
    std::string detail;
    bool operator==(const AdRequest&) const = default;
};

// The in-process advertising mediation service: banner, interstitials, rewarded videos and
// return-to-app advertisements, behaving as its settings say. Everything here lasts one
// application run; a new run starts with the default settings and an empty record.
class AdService {
public:
    static void Configure(AdServiceSettings settings);
    static const AdServiceSettings& Settings();

    static void SetTaggedAudience(AdAudience audience);
    static AdAudience TaggedAudience();
    static void SetUserConsent(AdConsent consent);
    static AdConsent UserConsent();

    // Builds a manager and starts the service; the listener hears the outcome after the
    // configured start-up time. The manager keeps no game code alive: drop it and it reports nothing
    // more, except a rewarded video already playing, which still ends with its events.
    static std::shared_ptr<AdManager> Start(AdManager::InitListener listener);

    // The player came back to the app: each live manager with return ads on shows one, unless it
    // was asked to skip the next.
    static void AppReturned();

    // The banner on screen, if any.
    static bool BannerShown();
    static AdBannerPosition BannerPosition();

    static const std::vector<AdRequest>& Requests();
    // The kinds of Requests(), in order: what the run summary prints.
    static std::vector<std::string> RequestKinds();

private:
    friend class AdManager;

    static void Record(std::string kind, std::string detail = {});
    static void SetBanner(bool shown, AdBannerPosition position);
    // Runs fn in the completion phase of the first frame at least this much real time from now.
    static void After(double realSeconds, std::function<void()> fn);
};

}  // namespace cd
