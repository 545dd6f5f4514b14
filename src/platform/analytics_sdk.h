#pragma once
// The analytics service as the game's analytics back-end calls it.
//
// Contract:
// - Every call runs on the main thread; FixDependenciesAsync's completion also runs on the main
//   thread (at once on a service that has nothing to fix).
// - LogEvent takes every event whatever the collection switch; the service keeps only those logged
//   while collection is on. Analytics::LogEvent writes each event to the trace ("analytics" with
//   name and params) before handing it on, so the trace shows every event either way.
// - Collection starts off (the service's default) until SetAnalyticsCollectionEnabled is called.
// - Analytics::Current() is the desktop event log in the data folder unless a test set a double.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/engine/function.h"

namespace hl {

struct AnalyticsParameter {
    std::string name;
    std::variant<std::string, double, std::int64_t> value;
};

enum class AnalyticsDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};
std::string_view ToString(AnalyticsDependencyStatus status);

class AnalyticsSdk {
public:
    // The service's own name for the standard e-commerce purchase event.
    static constexpr std::string_view EventPurchase = "purchase";

    virtual ~AnalyticsSdk() = default;
    virtual AnalyticsDependencyStatus CheckDependencies() = 0;
    virtual void FixDependenciesAsync(Function<void()> done) = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual bool collectionEnabled() const = 0;
    virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> params) = 0;
};

struct Analytics {
    static AnalyticsSdk& Current();
    // nullptr goes back to the desktop event log. The caller keeps the double alive while it is set.
    static void SetCurrent(AnalyticsSdk* sdk);
    // The desktop event log for a new launch in this process: collection off, the log closed.
    static void Restart();
    // Traces the event (with `traceOnly` fields the service never sees), then hands it to the service.
    static void LogEvent(std::string_view name, std::span<const AnalyticsParameter> params,
                         std::span<const AnalyticsParameter> traceOnly = {});
};

}  // namespace hl
