// The physics step in a city-like world: static trigger pick-ups and speed cameras, kinematic props
// sliding beside the roads and dynamic cars driving loops on the road grid. "scale" multiplies every
// count and the city's area, so the density stays that of a real city; "statics" multiplies only
// the static triggers. With Bullet installed, the same trigger overlaps are found on the same
// shapes and moves with Bullet's dynamic-tree broadphase (btDbvtBroadphase) and our narrow phase,
// once with Bullet's defaults and once with its velocity prediction (m_prediction, off by default)
// set to what suits these moves best: a sweep from 0.25 to 32 puts its best at 4 to 6.
//
// Every motion repeats after kPeriod steps. After the timed steps each benchmark counts the enter
// and leave callbacks of one whole period ("events/period"), step by step; a Bullet run compares
// them with our run at the same scale, and "steps_differing" says at how many steps the two found
// a different number of events (0: the same events; -1: ours was not run).
#include <benchmark/benchmark.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <random>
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

// Events at each step of the last counted period, by scale, from our step.
std::map<int, std::vector<int>>& OurEvents() {
    static std::map<int, std::vector<int>> events;
    return events;
}

// Counts the events of one period, step by step: `step` runs one step and returns its events.
template <class F>
std::vector<int> CountPeriod(benchmark::State& state, int& stepIndex, F&& step) {
    std::vector<int> byPhase(kPeriod, 0);
    double total = 0;
    for (int i = 0; i < kPeriod; ++i) {
        int n = step();
        byPhase[static_cast<size_t>(stepIndex % kPeriod)] = n;
        total += n;
    }
    state.counters["events/period"] = total;
    return byPhase;
}

void OurStep(benchmark::State& state, int scale, int staticScale) {
    Log::SetConsoleEnabled(false);
    EngineOptions o;
    o.frameStep = kDt;
    Engine engine(o);
    City city = MakeCity(scale, staticScale);
    // Traffic keeps to its schedule: cars pass through each other and the props, as on Bullet's
    // side, so both meet the triggers at the same moments.
    Physics::IgnoreLayerCollision(kCarLayer, kCarLayer);
    Physics::IgnoreLayerCollision(kCarLayer, kPropLayer);
    GameObject* group = GameObject::Create("Pickups");
    for (auto& p : city.pickups) {
        GameObject* go = GameObject::Create("Pickup", group);
        go->transform()->SetPosition(p);
        auto* c = go->AddComponent<SphereCollider>();
        c->SetRadius(1);
        c->SetIsTrigger(true);
    }
    for (auto& [p, yaw] : city.cams) {
        GameObject* go = GameObject::Create("Cam");
        go->transform()->SetPositionAndRotation(p, Yaw(yaw));
        auto* c = go->AddComponent<BoxCollider>();
        c->SetSize(kCamSize);
        c->SetIsTrigger(true);
    }
    std::vector<Rigidbody*> props, cars;
    for (auto& p : city.props) {
        GameObject* go = GameObject::Create("Prop");
        go->SetLayer(kPropLayer);
        go->transform()->SetPosition(PropAt(p, 0));
        go->AddComponent<BoxCollider>()->SetSize(kPropSize);
        Rigidbody* rb = go->AddComponent<Rigidbody>();
        rb->SetIsKinematic(true);
        props.push_back(rb);
    }
    for (auto& c : city.cars) {
        float yaw;
        GameObject* go = GameObject::Create("Car");
        go->SetLayer(kCarLayer);
        go->transform()->SetPosition(CarAt(c, 0, yaw));
        go->transform()->SetRotation(Yaw(yaw));
        go->AddComponent<BoxCollider>()->SetSize(kCarSize);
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
    double evaluated = 0, tests = 0, leaves = 0;
    for (auto _ : state) {
        drive();
        const PhysicsStats& s = Physics::stats();
        evaluated += static_cast<double>(s.evaluated);
        tests += static_cast<double>(s.pairTests);
        leaves += static_cast<double>(s.leavesMoved);
    }
    state.counters["moved/step"] = benchmark::Counter(evaluated, benchmark::Counter::kAvgIterations);
    state.counters["tests/step"] = benchmark::Counter(tests, benchmark::Counter::kAvgIterations);
    state.counters["leaves/step"] = benchmark::Counter(leaves, benchmark::Counter::kAvgIterations);
    state.counters["colliders"] =
        static_cast<double>(Physics::stats().staticColliders + Physics::stats().bodyColliders);
    std::vector<int> events = CountPeriod(state, step, [&] {
        drive();
        return static_cast<int>(Physics::stats().events);
    });
    if (staticScale == 1) OurEvents()[scale] = std::move(events);
}

void BM_PhysicsStep(benchmark::State& state) { OurStep(state, static_cast<int>(state.range(0)), 1); }
BENCHMARK(BM_PhysicsStep)->ArgName("scale")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMicrosecond);

void BM_PhysicsStepMoreStatics(benchmark::State& state) { OurStep(state, 1, static_cast<int>(state.range(0))); }
BENCHMARK(BM_PhysicsStepMoreStatics)->ArgName("statics")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

#ifdef CITYDRIVE_HAVE_BULLET

// The same trigger detection on Bullet's broadphase: the moving boxes' swept bounds go into a
// btDbvtBroadphase each step, and its pair cache feeds the same narrow phase and enter/leave
// bookkeeping our step uses. The second argument is m_prediction in hundredths.
void BM_BulletBroadphaseStep(benchmark::State& state) {
    int scale = static_cast<int>(state.range(0));
    City city = MakeCity(scale, 1);
    struct Entry {
        Shape shape, prev;
        bool trigger, moving;
        btBroadphaseProxy* proxy = nullptr;
    };
    std::vector<Entry> entries;
    for (auto& p : city.pickups) entries.push_back({Shape::Sphere(p, 1), Shape::Sphere(p, 1), true, false});
    for (auto& [p, yaw] : city.cams) {
        Shape s = Shape::Box(p, glm::mat3_cast(Yaw(yaw)), kCamSize * 0.5f);
        entries.push_back({s, s, true, false});
    }
    size_t firstProp = entries.size();
    auto propShape = [&](size_t i, int step) {
        return Shape::Box(PropAt(city.props[i], step), glm::mat3(1), kPropSize * 0.5f);
    };
    auto carShape = [&](size_t i, int step) {
        float yaw;
        glm::vec3 at = CarAt(city.cars[i], step, yaw);
        return Shape::Box(at, glm::mat3_cast(Yaw(yaw)), kCarSize * 0.5f);
    };
    for (size_t i = 0; i < city.props.size(); ++i) entries.push_back({propShape(i, 0), propShape(i, 0), false, true});
    size_t firstCar = entries.size();
    for (size_t i = 0; i < city.cars.size(); ++i) entries.push_back({carShape(i, 0), carShape(i, 0), false, true});

    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    broadphase.setVelocityPrediction(static_cast<btScalar>(state.range(1)) / 100.0f);
    auto toBt = [](const glm::vec3& v) { return btVector3(v.x, v.y, v.z); };
    for (size_t i = 0; i < entries.size(); ++i) {
        Entry& e = entries[i];
        Aabb b = e.shape.Bounds();
        // Only trigger pairs with a mover matter: static triggers meet props and cars, nothing else.
        int group = !e.moving ? btBroadphaseProxy::StaticFilter
                              : (i < firstCar ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::DefaultFilter);
        int mask = !e.moving ? (btBroadphaseProxy::KinematicFilter | btBroadphaseProxy::DefaultFilter)
                             : btBroadphaseProxy::StaticFilter;
        e.proxy = broadphase.createProxy(toBt(b.min), toBt(b.max), BOX_SHAPE_PROXYTYPE,
                                         reinterpret_cast<void*>(static_cast<intptr_t>(i)), group, mask, &dispatcher);
    }
    std::unordered_set<uint64_t> inside, now;
    int step = 0;
    double pairs = 0;
    auto stepOnce = [&] {
        ++step;
        for (size_t i = firstProp; i < entries.size(); ++i) {
            Entry& e = entries[i];
            e.prev = e.shape;
            e.shape = i < firstCar ? propShape(i - firstProp, step) : carShape(i - firstCar, step);
            Aabb swept = e.prev.Bounds().Union(e.shape.Bounds());
            broadphase.setAabb(e.proxy, toBt(swept.min), toBt(swept.max), &dispatcher);
        }
        broadphase.calculateOverlappingPairs(&dispatcher);
        btBroadphasePairArray& list = broadphase.getOverlappingPairCache()->getOverlappingPairArray();
        pairs += list.size();
        now.clear();
        int found = 0;
        for (int k = 0; k < list.size(); ++k) {
            auto a = static_cast<size_t>(reinterpret_cast<intptr_t>(list[k].m_pProxy0->m_clientObject));
            auto b = static_cast<size_t>(reinterpret_cast<intptr_t>(list[k].m_pProxy1->m_clientObject));
            // The mover first, as our step tests a moved collider against what it may meet.
            if (!entries[a].moving) std::swap(a, b);
            Entry& ea = entries[a];
            Entry& eb = entries[b];
            uint64_t key = static_cast<uint64_t>(std::min(a, b)) << 32 | std::max(a, b);
            if (Overlap(ea.shape, eb.shape)) {
                now.insert(key);
                if (!inside.count(key)) ++found;
                continue;
            }
            glm::vec3 rel = (ea.shape.center - ea.prev.center) - (eb.shape.center - eb.prev.center);
            if (!inside.count(key) && Sweep(ea.shape.Translated(-rel), rel, eb.shape).hit) found += 2;
        }
        for (uint64_t key : inside)
            if (!now.count(key)) ++found;
        std::swap(inside, now);
        return found;
    };
    stepOnce();
    stepOnce();
    for (auto _ : state) stepOnce();
    state.counters["pairs/step"] = benchmark::Counter(pairs, benchmark::Counter::kAvgIterations);
    state.counters["colliders"] = static_cast<double>(entries.size());
    std::vector<int> events = CountPeriod(state, step, stepOnce);
    auto ours = OurEvents().find(scale);
    double differing = -1;
    if (ours != OurEvents().end()) {
        differing = 0;
        for (size_t i = 0; i < events.size(); ++i) differing += events[i] != ours->second[i];
    }
    state.counters["steps_differing"] = differing;
    for (auto& e : entries) broadphase.destroyProxy(e.proxy, &dispatcher);
}
BENCHMARK(BM_BulletBroadphaseStep)
    ->ArgNames({"scale", "prediction%"})
    ->ArgsProduct({{1, 2, 4, 8}, {0, 400, 600}})
    ->Unit(benchmark::kMicrosecond);

#endif

}  // namespace
}  // namespace cd

BENCHMARK_MAIN();
