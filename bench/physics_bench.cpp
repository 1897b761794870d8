// The physics step in a city-like world: static trigger pick-ups and speed cameras, kinematic props
// sliding beside the roads and dynamic cars driving loops on the road grid. "scale" multiplies every
// count and the city's area, so the density stays that of a real city; "statics" multiplies only
// the static triggers. With Bullet installed, the same trigger overlaps are found on the same
// shapes and moves with Bullet's broadphases and our narrow phase:
// - BM_BulletBroadphaseStep, the first configuration, kept for comparison: btDbvtBroadphase with
//   its defaults or a velocity prediction (m_prediction), the last and the current box joined as a
//   mover's volume, pairs in two std::unordered_set rebuilt every step, the narrow phase on every
//   cached pair.
// - BM_BulletLeanStep, Bullet at its best: a mover's volume covers the whole sweep of its step, a
//   flag per pair in m_internalTmpValue, a pair cache that counts a leave when it drops an inside
//   pair, an exact-box test before the narrow phase; btDbvtBroadphase (incremental or deferred
//   collision, m_prediction swept from 0 to 16) and btAxisSweep3 (16 and 32 bit).
//
// Every motion repeats after kPeriod steps. After the timed steps each benchmark records the enter
// and leave events of one whole period, pair by pair ("events/period"); a Bullet run compares them
// with our run at the same scale: "steps_differing" counts the steps whose events differ,
// "events_differing" the events only one side found.
//
// Measured at bc83fc1 (Release, 3 interleaved repetitions of 0.2 s, CPU time, one pinned core of a
// shared 15-core machine, load average 28 at the start and 4-11 at the end); mean +- stddev in us:
//   scale  ours           Bullet at its best (lean dbvt)  ratio  first glue's best (dbvt)
//   1      15.7 +- 0.2    14.5 +- 0.1  (prediction 8)     1.09   17.2 (prediction 4)
//   2      33.5 +- 0.5    32.2 +- 0.7  (prediction 16)    1.04   39.0 (prediction 4)
//   4      72.9 +- 1.7    68.3 +- 1.9  (prediction 8)     1.07   84.6 (prediction 4)
//   8      163  +- 7      159  +- 3    (prediction 8)     1.03   194  (prediction 6)
//   16     342  +- 4      417  +- 45   (prediction 16)    0.82   461  (prediction 6)
// Deferred collision (best 28/81/249/720/1800 us) and the axis sweeps (60/138/320/741/2092) stay
// far behind: every mover's step crosses many endpoints or collides the whole dynamic tree. The
// lean glue finds our events pair by pair at scales 1, 2, 4 and 16; at 8, five pairs of a car and
// a trigger that barely touch enter and leave one step apart (our car's position is integrated
// from its velocity, Bullet's is set), 10 events of 40,030 a period. The first glue misses
// pass-through events of turning cars (6-50 a period at prediction 0).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <glm/gtc/quaternion.hpp>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/shape.h"
#include "platform/physics/sphere_collider.h"

#ifdef CITYDRIVE_HAVE_BULLET
#include <btBulletCollisionCommon.h>
#endif

namespace cd {
namespace {

constexpr float kDt = 0.02f;
constexpr int kPeriod = 1500;  // every motion repeats after this many steps (30 s)
constexpr float kBlock = 50.0f;
constexpr int kCarLayer = 8;
constexpr int kPropLayer = 9;
const glm::vec3 kCarSize{2, 1.5f, 4};
const glm::vec3 kPropSize{2, 2, 2};
const glm::vec3 kCamSize{12, 6, 3};

struct Prop {
    glm::vec3 center, axis;
    int period, phase;
};
struct Car {
    glm::vec2 origin;  // a corner of its loop round w x h blocks
    float w, h;
    int phase;
};
struct City {
    float side = 0;
    std::vector<glm::vec3> pickups;
    std::vector<std::pair<glm::vec3, float>> cams;  // position, yaw
    std::vector<Prop> props;
    std::vector<Car> cars;
};

City MakeCity(int scale, int staticScale) {
    std::mt19937 rng(42);
    City c;
    c.side = 1000.0f * std::sqrt(static_cast<float>(scale));
    int roads = static_cast<int>(c.side / kBlock);
    std::uniform_real_distribution<float> along(0, c.side), side(-3, 3);
    // A point on a road, and whether that road runs along x.
    auto onRoad = [&](bool& alongX) {
        alongX = rng() & 1;
        float fixed = kBlock * static_cast<float>(rng() % static_cast<unsigned>(roads + 1));
        float free = along(rng);
        return alongX ? glm::vec3(free, 0, fixed) : glm::vec3(fixed, 0, free);
    };
    bool alongX;
    for (int i = 0; i < 2000 * scale * staticScale; ++i) {
        glm::vec3 p = onRoad(alongX);
        p += alongX ? glm::vec3(0, 1, side(rng)) : glm::vec3(side(rng), 1, 0);
        c.pickups.push_back(p);
    }
    for (int i = 0; i < 100 * scale * staticScale; ++i) {
        glm::vec3 p = onRoad(alongX) + glm::vec3(0, 3, 0);
        c.cams.push_back({p, alongX ? 0.0f : 90.0f});  // across the road
    }
    const int periods[] = {100, 150, 250, 300, 500, 750};
    for (int i = 0; i < 200 * scale; ++i) {
        glm::vec3 p = onRoad(alongX);
        // Beside the road, sliding along it.
        p += alongX ? glm::vec3(0, 1, 9) : glm::vec3(9, 1, 0);
        c.props.push_back({p, alongX ? glm::vec3(4, 0, 0) : glm::vec3(0, 0, 4), periods[rng() % 6],
                           static_cast<int>(rng() % kPeriod)});
    }
    for (int i = 0; i < 50 * scale; ++i) {
        // 10 to 70 m/s: a loop of that many metres per 30 s.
        float speed = 10.0f + static_cast<float>(rng() % 61);
        int blocks = std::max(2, static_cast<int>(std::lround(speed * 30.0f / (2 * kBlock))));
        int w = std::min(roads, 1 + static_cast<int>(rng() % static_cast<unsigned>(blocks - 1)));
        int h = std::min(roads, std::max(1, blocks - w));
        int ox = static_cast<int>(rng() % static_cast<unsigned>(roads - w + 1));
        int oz = static_cast<int>(rng() % static_cast<unsigned>(roads - h + 1));
        c.cars.push_back({{kBlock * static_cast<float>(ox), kBlock * static_cast<float>(oz)},
                          kBlock * w,
                          kBlock * h,
                          static_cast<int>(rng() % kPeriod)});
    }
    return c;
}

glm::vec3 PropAt(const Prop& p, int step) {
    float a = 6.2831853f * static_cast<float>((step + p.phase) % p.period) / static_cast<float>(p.period);
    return p.center + p.axis * std::sin(a);
}

// Position and heading (yaw in degrees) along the loop.
glm::vec3 CarAt(const Car& c, int step, float& yaw) {
    float perimeter = 2 * (c.w + c.h);
    float s = perimeter * static_cast<float>((step + c.phase) % kPeriod) / static_cast<float>(kPeriod);
    float y = kCarSize.y * 0.5f;
    if (s < c.w) {
        yaw = 90;
        return {c.origin.x + s, y, c.origin.y};
    }
    s -= c.w;
    if (s < c.h) {
        yaw = 0;
        return {c.origin.x + c.w, y, c.origin.y + s};
    }
    s -= c.h;
    if (s < c.w) {
        yaw = 270;
        return {c.origin.x + c.w - s, y, c.origin.y + c.h};
    }
    s -= c.w;
    yaw = 180;
    return {c.origin.x, y, c.origin.y + c.h - s};
}

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// One trigger event as both sides see it: the trigger's entry, the mover's and enter or leave.
// Entries are numbered alike on both sides: pick-ups, cameras, props, cars.
using EventKey = uint64_t;
EventKey Key(size_t trigger, size_t mover, bool enter) {
    return static_cast<uint64_t>(trigger) << 33 | static_cast<uint64_t>(mover) << 1 | (enter ? 1u : 0u);
}
// Each step of one period, by phase: its events, sorted.
using PeriodEvents = std::vector<std::vector<EventKey>>;
// Where the events of the counted step go; null while timing, so the timed steps record nothing.
std::vector<EventKey>* g_sink = nullptr;

// Our events of the last counted period, by scale.
std::map<int, PeriodEvents>& OurEvents() {
    static std::map<int, PeriodEvents> events;
    return events;
}

// Runs one period after the timed steps with the events recorded, step by step.
template <class F>
PeriodEvents CountPeriod(benchmark::State* state, int& stepIndex, F&& step) {
    PeriodEvents byPhase(kPeriod);
    double total = 0;
    for (int i = 0; i < kPeriod; ++i) {
        std::vector<EventKey> now;
        g_sink = &now;
        step();
        g_sink = nullptr;
        std::sort(now.begin(), now.end());
        total += static_cast<double>(now.size());
        byPhase[static_cast<size_t>(stepIndex % kPeriod)] = std::move(now);
    }
    if (state) state->counters["events/period"] = total;
    return byPhase;
}

void OurStep(benchmark::State* state, int scale, int staticScale);

// Compares a peer's events with ours at the same scale, pair by pair: "steps_differing" counts the
// steps whose events differ, "events_differing" the events found by one side only. Our step runs
// a period untimed first when its row has not run yet.
void CompareWithOurs(benchmark::State& state, int scale, const PeriodEvents& theirs) {
    if (!OurEvents().count(scale)) OurStep(nullptr, scale, 1);
    const PeriodEvents& ours = OurEvents().at(scale);
    double steps = 0, events = 0;
    for (size_t i = 0; i < theirs.size(); ++i) {
        std::vector<EventKey> diff;
        std::set_symmetric_difference(theirs[i].begin(), theirs[i].end(), ours[i].begin(), ours[i].end(),
                                      std::back_inserter(diff));
        steps += !diff.empty();
        events += static_cast<double>(diff.size());
    }
    state.counters["steps_differing"] = steps;
    state.counters["events_differing"] = events;
}

// Hears a mover's enter and leave callbacks while a period is counted.
class EventRecorder : public Component {
public:
    size_t index = 0;
    const std::unordered_map<const Collider*, size_t>* triggers = nullptr;
    void OnTriggerEnter(Collider& other) override { Record(other, true); }
    void OnTriggerExit(Collider& other) override { Record(other, false); }

private:
    void Record(Collider& other, bool enter) {
        if (g_sink) g_sink->push_back(Key(triggers->at(&other), index, enter));
    }
};

// Times our step when given a state; always records the events of one period after.
void OurStep(benchmark::State* state, int scale, int staticScale) {
    Log::SetConsoleEnabled(false);
    EngineOptions o;
    o.frameStep = kDt;
    Engine engine(o);
    City city = MakeCity(scale, staticScale);
    // Traffic keeps to its schedule: cars pass through each other and the props, as on Bullet's
    // side, so both meet the triggers at the same moments.
    Physics::IgnoreLayerCollision(kCarLayer, kCarLayer);
    Physics::IgnoreLayerCollision(kCarLayer, kPropLayer);
    std::unordered_map<const Collider*, size_t> triggers;
    GameObject* group = GameObject::Create("Pickups");
    for (auto& p : city.pickups) {
        GameObject* go = GameObject::Create("Pickup", group);
        go->transform()->SetPosition(p);
        auto* c = go->AddComponent<SphereCollider>();
        c->SetRadius(1);
        c->SetIsTrigger(true);
        triggers.emplace(c, triggers.size());
    }
    for (auto& [p, yaw] : city.cams) {
        GameObject* go = GameObject::Create("Cam");
        go->transform()->SetPositionAndRotation(p, Yaw(yaw));
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(kCamSize);
        c->SetIsTrigger(true);
        triggers.emplace(c, triggers.size());
    }
    size_t index = triggers.size();
    auto recorder = [&](GameObject* go) {
        auto* r = go->AddComponent<EventRecorder>();
        r->index = index++;
        r->triggers = &triggers;
    };
    std::vector<Rigidbody*> props, cars;
    for (auto& p : city.props) {
        GameObject* go = GameObject::Create("Prop");
        go->SetLayer(kPropLayer);
        go->transform()->SetPosition(PropAt(p, 0));
        go->AddComponent<BoxCollider>()->SetSize(kPropSize);
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        recorder(go);
        props.push_back(rb);
    }
    for (auto& c : city.cars) {
        float yaw;
        GameObject* go = GameObject::Create("Car");
        go->SetLayer(kCarLayer);
        go->transform()->SetPosition(CarAt(c, 0, yaw));
        go->transform()->SetRotation(Yaw(yaw));
        go->AddComponent<BoxCollider>()->SetSize(kCarSize);
        recorder(go);
        cars.push_back(go->AddComponent<Rigidbody>());
    }
    int step = 0;
    auto drive = [&] {
        ++step;
        for (size_t i = 0; i < props.size(); ++i) props[i]->MovePosition(PropAt(city.props[i], step));
        for (size_t i = 0; i < cars.size(); ++i) {
            float yaw;
            glm::vec3 to = CarAt(city.cars[i], step, yaw);
            glm::vec3 v = (to - cars[i]->position()) / kDt;
            cars[i]->SetVelocity({v.x, cars[i]->velocity().y, v.z});
            cars[i]->MoveRotation(Yaw(yaw));
        }
        Physics::Simulate(kDt);
    };
    drive();  // takes every collider in
    drive();
    PeriodEvents events;
    if (!state) {
        events = CountPeriod(state, step, drive);
        OurEvents()[scale] = std::move(events);
        return;
    }
    double evaluated = 0, tests = 0, leaves = 0;
    for (auto _ : *state) {
        drive();
        const PhysicsStats& s = Physics::stats();
        evaluated += static_cast<double>(s.evaluated);
        tests += static_cast<double>(s.pairTests);
        leaves += static_cast<double>(s.leavesMoved);
    }
    state->counters["moved/step"] = benchmark::Counter(evaluated, benchmark::Counter::kAvgIterations);
    state->counters["tests/step"] = benchmark::Counter(tests, benchmark::Counter::kAvgIterations);
    state->counters["leaves/step"] = benchmark::Counter(leaves, benchmark::Counter::kAvgIterations);
    state->counters["colliders"] =
        static_cast<double>(Physics::stats().staticColliders + Physics::stats().bodyColliders);
    events = CountPeriod(state, step, drive);
    if (staticScale == 1) OurEvents()[scale] = std::move(events);
}

void BM_PhysicsStep(benchmark::State& state) { OurStep(&state, static_cast<int>(state.range(0)), 1); }
BENCHMARK(BM_PhysicsStep)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(16)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepMoreStatics(benchmark::State& state) { OurStep(&state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_PhysicsStepMoreStatics)->ArgName("statics")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

#ifdef CITYDRIVE_HAVE_BULLET

// The city's volumes for the Bullet side, in our entry order: static triggers, then props, then cars.
struct BulletEntry {
    Shape shape, prev;
    Aabb box;  // a mover's: what it swept over the step; a static's: its bounds
    bool moving;
    btBroadphaseProxy* proxy = nullptr;
};

struct BulletCity {
    City city;
    std::vector<BulletEntry> entries;
    size_t firstProp = 0, firstCar = 0;

    explicit BulletCity(int scale) : city(MakeCity(scale, 1)) {
        for (auto& p : city.pickups) Add(Shape::Sphere(p, 1), false);
        for (auto& [p, yaw] : city.cams) Add(Shape::Box(p, glm::mat3_cast(Yaw(yaw)), kCamSize * 0.5f), false);
        firstProp = entries.size();
        for (size_t i = 0; i < city.props.size(); ++i) Add(PropShape(i, 0), true);
        firstCar = entries.size();
        for (size_t i = 0; i < city.cars.size(); ++i) Add(CarShape(i, 0), true);
    }
    void Add(const Shape& s, bool moving) { entries.push_back({s, s, s.Bounds(), moving}); }
    Shape PropShape(size_t i, int step) const {
        return Shape::Box(PropAt(city.props[i], step), glm::mat3(1), kPropSize * 0.5f);
    }
    Shape CarShape(size_t i, int step) const {
        float yaw;
        glm::vec3 at = CarAt(city.cars[i], step, yaw);
        return Shape::Box(at, glm::mat3_cast(Yaw(yaw)), kCarSize * 0.5f);
    }
    // Moves every mover to `step`; returns its entry.
    BulletEntry& Move(size_t i, int step) {
        BulletEntry& e = entries[i];
        e.prev = e.shape;
        e.shape = i < firstCar ? PropShape(i - firstProp, step) : CarShape(i - firstCar, step);
        return e;
    }
    // Only trigger pairs with a mover matter: static triggers meet props and cars, nothing else.
    btBroadphaseProxy* CreateProxy(btBroadphaseInterface& bp, btDispatcher& dispatcher, size_t i, const Aabb& b) {
        const BulletEntry& e = entries[i];
        int group = !e.moving ? btBroadphaseProxy::StaticFilter
                              : (i < firstCar ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter);
        int mask = !e.moving ? (btBroadphaseProxy::KinematicFilter | btBroadphaseProxy::DefaultFilter)
                             : btBroadphaseProxy::StaticFilter;
        return bp.createProxy(ToBt(b.min), ToBt(b.max), BOX_SHAPE_PROXYTYPE,
                              reinterpret_cast<void*>(static_cast<intptr_t>(i)), group, mask, &dispatcher);
    }
    static btVector3 ToBt(const glm::vec3& v) { return btVector3(v.x, v.y, v.z); }
    static size_t Index(const btBroadphaseProxy* p) {
        return static_cast<size_t>(reinterpret_cast<intptr_t>(p->m_clientObject));
    }
};

// The first configuration, kept for comparison: the previous and the current box joined as the
// mover's volume (which misses what a turning car sweeps), pairs kept in two std::unordered_set
// rebuilt every step, and the narrow phase on every pair in Bullet's pair cache. The second
// argument is m_prediction in hundredths.
void BM_BulletBroadphaseStep(benchmark::State& state) {
    int scale = static_cast<int>(state.range(0));
    BulletCity bc(scale);
    std::vector<BulletEntry>& entries = bc.entries;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    broadphase.setVelocityPrediction(static_cast<btScalar>(state.range(1)) / 100.0f);
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].proxy = bc.CreateProxy(broadphase, dispatcher, i, entries[i].shape.Bounds());
    std::unordered_set<uint64_t> inside, now;
    int step = 0;
    double pairs = 0;
    auto stepOnce = [&] {
        ++step;
        for (size_t i = bc.firstProp; i < entries.size(); ++i) {
            BulletEntry& e = bc.Move(i, step);
            Aabb swept = e.prev.Bounds().Union(e.shape.Bounds());
            broadphase.setAabb(e.proxy, BulletCity::ToBt(swept.min), BulletCity::ToBt(swept.max), &dispatcher);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        btBroadphasePairArray& list = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        pairs += list.size();
        now.clear();
        int found = 0;
        for (int k = 0; k < list.size(); ++k) {
            size_t a = BulletCity::Index(list[k].m_pProxy0), b = BulletCity::Index(list[k].m_pProxy1);
            // The mover first, as our step tests a moved collider against what it may meet.
            if (!entries[a].moving) std::swap(a, b);
            BulletEntry& ea = entries[a];
            BulletEntry& eb = entries[b];
            uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b);
            if (Overlap(ea.shape, eb.shape)) {
                now.insert(key);
                if (!inside.count(key)) {
                    ++found;
                    if (g_sink) g_sink->push_back(Key(b, a, true));
                }
                continue;
            }
            glm::vec3 rel = (ea.shape.center - ea.prev.center) - (eb.shape.center - eb.prev.center);
            if (!inside.count(key) && Sweep(ea.shape.Translated(-rel), rel, eb.shape).hit) {
                found += 2;
                if (g_sink) g_sink->insert(g_sink->end(), {Key(b, a, true), Key(b, a, false)});
            }
        }
        for (uint64_t key : inside) {
            if (now.count(key)) continue;
            ++found;
            if (g_sink) g_sink->push_back(Key(key >> 32, key & 0xffffffffu, false));  // statics come first
        }
        std::swap(inside, now);
        return found;
    };
    stepOnce();
    stepOnce();
    for (auto _ : state) stepOnce();
    state.counters["pairs/step"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = static_cast<double>(entries.size());
    CompareWithOurs(state, scale, CountPeriod(&state, step, stepOnce));
    for (auto& e : entries) broadphase.destroyProxy(e.proxy, &dispatcher);
}
BENCHMARK(BM_BulletBroadphaseStep)
    ->ArgNames({"scale", "prediction%"})
    ->ArgsProduct({{1, 2, 4, 8, 16}, {0, 400, 600}})
    ->Unit(benchmark::kMicrosecond);

// Bullet's pair cache, which counts a leave when a pair that is inside (flagged in
// m_internalTmpValue) leaves it: the pair's boxes no longer overlap, so neither do its volumes.
class LeaveCountingPairCache : public btHashedOverlappingPairCache {
public:
    int leaves = 0;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* dispatcher) override {
        if (btBroadphasePair* pair = findPair(p0, p1); pair && pair->m_internalTmpValue) {
            ++leaves;
            size_t a = BulletCity::Index(p0), b = BulletCity::Index(p1);
            if (g_sink) g_sink->push_back(Key(std::min(a, b), std::max(a, b), false));  // statics come first
        }
        return btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, dispatcher);
    }
};

enum BulletBroadphase { kDbvt, kDbvtDeferred, kAxisSweep, kAxisSweep32 };

// The same trigger detection as lean as Bullet's users write it: each mover's volume covers the
// whole sweep of the step (its last box, and its new box from where it started, as our step's),
// a flag per pair in m_internalTmpValue says it is inside, the pair cache counts the leaves of
// the pairs it drops, and the narrow phase runs only on pairs whose exact boxes overlap. The
// first argument is the scale, the second the broadphase (0 btDbvtBroadphase, 1 the same with
// deferred collision, 2 btAxisSweep3, 3 bt32BitAxisSweep3), the third btDbvtBroadphase's
// m_prediction in hundredths.
void BM_BulletLeanStep(benchmark::State& state) {
    int scale = static_cast<int>(state.range(0));
    auto kind = static_cast<BulletBroadphase>(state.range(1));
    BulletCity bc(scale);
    std::vector<BulletEntry>& entries = bc.entries;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    LeaveCountingPairCache cache;
    std::unique_ptr<btBroadphaseInterface> broadphase;
    if (kind == kDbvt || kind == kDbvtDeferred) {
        auto dbvt = std::make_unique<btDbvtBroadphase>(&cache);
        dbvt->setVelocityPrediction(static_cast<btScalar>(state.range(2)) / 100.0f);
        dbvt->m_deferedcollide = kind == kDbvtDeferred;
        broadphase = std::move(dbvt);
    } else {
        float side = bc.city.side;
        btVector3 lo(-50, -50, -50), hi(side + 50, 50, side + 50);
        auto handles = static_cast<unsigned>(entries.size() + 1);
        // Its 16-bit edge indices count two edges a proxy.
        if (kind == kAxisSweep && handles > 32766) {
            state.SkipWithError("more proxies than btAxisSweep3's 16-bit edges can hold");
            return;
        }
        if (kind == kAxisSweep)
            broadphase = std::make_unique<btAxisSweep3>(lo, hi, static_cast<unsigned short>(handles), &cache);
        else
            broadphase = std::make_unique<bt32BitAxisSweep3>(lo, hi, handles, &cache);
    }
    for (size_t i = 0; i < entries.size(); ++i)
        entries[i].proxy = bc.CreateProxy(*broadphase, dispatcher, i, entries[i].box);
    int step = 0;
    double pairs = 0, tests = 0;
    auto stepOnce = [&] {
        ++step;
        for (size_t i = bc.firstProp; i < entries.size(); ++i) {
            BulletEntry& e = bc.Move(i, step);
            e.box = e.prev.Bounds().Union(e.shape.Bounds().Swept(e.prev.center - e.shape.center));
            broadphase->setAabb(e.proxy, BulletCity::ToBt(e.box.min), BulletCity::ToBt(e.box.max), &dispatcher);
        }
        cache.leaves = 0;
        broadphase->calculateOverlappingPairs(&dispatcher);
        btBroadphasePairArray& list = cache.getOverlappingPairArray();
        pairs += list.size();
        int found = cache.leaves;
        for (int k = 0; k < list.size(); ++k) {
            btBroadphasePair& pair = list[k];
            size_t a = BulletCity::Index(pair.m_pProxy0), b = BulletCity::Index(pair.m_pProxy1);
            if (!entries[a].moving) std::swap(a, b);
            const BulletEntry& ea = entries[a];
            const BulletEntry& eb = entries[b];
            bool inside = pair.m_internalTmpValue != 0;
            if (!ea.box.Overlaps(eb.box)) {
                // Kept by the cache for now, but apart.
                if (inside) {
                    pair.m_internalTmpValue = 0;
                    ++found;
                    if (g_sink) g_sink->push_back(Key(b, a, false));
                }
                continue;
            }
            ++tests;
            if (Overlap(ea.shape, eb.shape)) {
                if (!inside) {
                    pair.m_internalTmpValue = 1;
                    ++found;
                    if (g_sink) g_sink->push_back(Key(b, a, true));
                }
                continue;
            }
            if (inside) {
                pair.m_internalTmpValue = 0;
                ++found;
                if (g_sink) g_sink->push_back(Key(b, a, false));
                continue;
            }
            // Statics stand still: the mover's own move is the relative one.
            glm::vec3 rel = ea.shape.center - ea.prev.center;
            if (Sweep(ea.shape.Translated(-rel), rel, eb.shape).hit) {
                found += 2;
                if (g_sink) g_sink->insert(g_sink->end(), {Key(b, a, true), Key(b, a, false)});
            }
        }
        return found;
    };
    stepOnce();
    stepOnce();
    for (auto _ : state) stepOnce();
    state.counters["pairs/step"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
    state.counters["tests/step"] = benchmark::Counter(tests, benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = static_cast<double>(entries.size());
    CompareWithOurs(state, scale, CountPeriod(&state, step, stepOnce));
    for (auto& e : entries) broadphase->destroyProxy(e.proxy, &dispatcher);
}
void BulletLeanArgs(benchmark::internal::Benchmark* b) {
    for (int scale : {1, 2, 4, 8, 16}) {
        for (int kind : {kDbvt, kDbvtDeferred})
            for (int prediction : {0, 50, 100, 200, 400, 800, 1600}) b->Args({scale, kind, prediction});
        if (scale < 16) b->Args({scale, kAxisSweep, 0});  // beyond, more proxies than its 16-bit edges hold
        b->Args({scale, kAxisSweep32, 0});
    }
}
BENCHMARK(BM_BulletLeanStep)
    ->ArgNames({"scale", "broadphase", "prediction%"})
    ->Apply(BulletLeanArgs)
    ->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
