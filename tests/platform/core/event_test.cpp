#include "platform/core/event.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"

namespace cd::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A listener that writes its name into the test's log: a call after it is gone shows there, and
// the sanitizer build reports the use after free.
struct Ear : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    void Hear() { log->push_back(name); }
};

class EventTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetConsoleEnabled(false); }
    void TearDown() override { Log::SetConsoleEnabled(true); }

    Ear* MakeEar(const std::string& name) {
        auto* ear = GameObject::Create(name)->AddComponent<Ear>();
        ear->log = &heard;
        ear->name = name;
        return ear;
    }
    // Ears a, b, c listening to `event` in that order.
    std::vector<Ear*> Listen(Event<>& event, int count = 3) {
        std::vector<Ear*> ears;
        for (int i = 0; i < count; ++i) {
            ears.push_back(MakeEar(std::string(1, static_cast<char>('a' + i))));
            event.Subscribe(ears.back(), &Ear::Hear);
        }
        return ears;
    }
    std::vector<std::string> Raise(Event<>& event) {
        heard.clear();
        event.Invoke();
        return heard;
    }

    std::optional<Engine> engine{std::in_place};
    std::vector<std::string> heard;
};

// The three kinds of event the game had: an object's own event, an event of the run, a widget's.
enum class Kind { Instance, Static, Widget };

StaticEvent<>& RunEvent() {
    static StaticEvent<> event;
    return event;
}

class EventKindTest : public EventTest, public ::testing::WithParamInterface<Kind> {
protected:
    Event<>& TheEvent() {
        switch (GetParam()) {
            case Kind::Instance:
                return instanceEvent;
            case Kind::Static:
                return RunEvent();
            case Kind::Widget:
                break;
        }
        if (!button) button = GameObject::Create("Button")->AddComponent<Button>();
        return button->onClick;
    }
    std::vector<std::string> RaiseIt() {
        heard.clear();
        if (GetParam() == Kind::Widget)
            EXPECT_TRUE(button->Click());
        else
            TheEvent().Invoke();
        return heard;
    }

    Event<> instanceEvent;
    Button* button = nullptr;
};

TEST_P(EventKindTest, ADestroyedSubscriberIsNeverCalledAndIsDropped) {
    Event<>& event = TheEvent();
    std::vector<Ear*> ears = Listen(event, 4);
    int unowned = 0;
    event.SubscribeUnowned([&] { ++unowned; });
    ASSERT_THAT(RaiseIt(), ElementsAre("a", "b", "c", "d"));

    // Absent from the moment its destroy is asked, before the end of the frame frees it.
    Destroy(ears[1]);
    EXPECT_THAT(RaiseIt(), ElementsAre("a", "c", "d"));
    engine->Step();
    EXPECT_THAT(RaiseIt(), ElementsAre("a", "c", "d"));
    // Its scene object destroyed, the component goes with it.
    Destroy(ears[2]->gameObject());
    engine->Step();
    EXPECT_THAT(RaiseIt(), ElementsAre("a", "d"));
    Engine::Current().DestroyImmediate(ears[3]->gameObject());
    EXPECT_THAT(RaiseIt(), ElementsAre("a"));
    // Any engine object may own a listener, a scene object too.
    GameObject* holder = GameObject::Create("Holder");
    event.Subscribe(holder, [&] { heard.push_back("holder"); });
    EXPECT_THAT(RaiseIt(), ElementsAre("a", "holder"));
    Destroy(holder);
    EXPECT_THAT(RaiseIt(), ElementsAre("a"));

    EXPECT_EQ(event.ListenerCount(), 2u) << "a and the unowned one";
    EXPECT_EQ(unowned, 7);
}

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
    static const char* const names[] = {"Instance", "Static", "Widget"};
    return names[static_cast<int>(info.param)];
}
INSTANTIATE_TEST_SUITE_P(Kinds, EventKindTest, ::testing::Values(Kind::Instance, Kind::Static, Kind::Widget), KindName);

TEST_F(EventTest, AnEventThatOutlivesTheEngineHasNoListenerLeftToCall) {
    Event<> event;
    Listen(event);
    Listen(RunEvent());
    engine.reset();
    EXPECT_TRUE(event.Empty());
    EXPECT_THAT(Raise(event), IsEmpty());
    EXPECT_THAT(Raise(RunEvent()), IsEmpty());
}

TEST_F(EventTest, AListenerRemovedDuringARaiseIsSkippedAndTheRestRunInOrder) {
    Event<> event;
    std::vector<Ear*> ears = Listen(event);
    SubscriptionId self = 0;
    self = event.SubscribeUnowned([&] {
        heard.push_back("remover");
        event.Unsubscribe(ears[2]);  // later in this raise
        event.Unsubscribe(ears[0]);  // already called
        event.Unsubscribe(self);     // itself, while it runs
    });
    event.Subscribe(ears[2], &Ear::Hear);  // c's second listener goes with the first
    EXPECT_THAT(Raise(event), ElementsAre("a", "b", "c", "remover"));
    EXPECT_THAT(Raise(event), ElementsAre("b"));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST_F(EventTest, ASubscriberDestroyedByAnEarlierListenerOfTheSameRaiseIsNotCalled) {
    struct Case {
        const char* name;
        void (*destroy)(Ear*);
    };
    const Case cases[] = {
        {"deferred", [](Ear* e) { Destroy(e->gameObject()); }},
        {"immediate", [](Ear* e) { Engine::Current().DestroyImmediate(e->gameObject()); }},
        {"component", [](Ear* e) { Destroy(e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Event<> event;
        Ear* first = MakeEar("first");
        Ear* victim = MakeEar("victim");
        event.Subscribe(first, [&, victim] {
            first->Hear();
            c.destroy(victim);
        });
        event.Subscribe(victim, &Ear::Hear);
        Ear* last = MakeEar("last");
        event.Subscribe(last, &Ear::Hear);
        EXPECT_THAT(Raise(event), ElementsAre("first", "last"));
        engine->Step();
        EXPECT_EQ(event.ListenerCount(), 2u);
    }
}

TEST_F(EventTest, AListenerSubscribedDuringARaiseWaitsForTheNextOne) {
    Event<> event;
    std::vector<Ear*> ears = Listen(event, 2);
    Ear* late = MakeEar("late");
    bool added = false;
    event.Subscribe(ears[0], [&] {
        if (!added) event.Subscribe(late, &Ear::Hear);
        added = true;
    });
    EXPECT_THAT(Raise(event), ElementsAre("a", "b"));
    EXPECT_THAT(Raise(event), ElementsAre("a", "b", "late"));
}

TEST_F(EventTest, RaisingAgainRunsANestedRaiseOverTheListenersOfThatMoment) {
    Event<> event;
    Ear* trigger = MakeEar("t");
    Ear* late = MakeEar("late");
    bool again = true;
    event.Subscribe(trigger, [&] {
        trigger->Hear();
        if (!std::exchange(again, false)) {
            event.Unsubscribe(trigger);  // inside the nested raise, while the outer one runs it too
            return;
        }
        event.Subscribe(late, &Ear::Hear);
        event.Invoke();
    });
    Listen(event, 2);
    // t, then its nested raise (t, a, b and late, who joined before it), then the outer raise goes
    // on with a and b; late joined after the outer one started.
    EXPECT_THAT(Raise(event), ElementsAre("t", "t", "a", "b", "late", "a", "b"));
    EXPECT_THAT(Raise(event), ElementsAre("a", "b", "late"));
}

TEST_F(EventTest, ARaiseThatNeverStopsRaisingThrowsAndTheEventStillWorks) {
    Event<int> event;
    int depth = 0;
    SubscriptionId runaway = event.SubscribeUnowned([&](int) {
        ++depth;
        event.Invoke(0);
    });
    EXPECT_THROW(event.Invoke(0), std::runtime_error);
    EXPECT_EQ(depth, Event<int>::kMaxDepth);
    event.Unsubscribe(runaway);
    int heardValue = 0;
    event.SubscribeUnowned([&](int v) { heardValue = v; });
    event.Invoke(7);
    EXPECT_EQ(heardValue, 7);
}

TEST_F(EventTest, AListenersExceptionReachesTheRaiserAndSkipsTheRest) {
    Event<> event;
    std::vector<Ear*> ears = Listen(event, 1);
    SubscriptionId thrower = event.SubscribeUnowned([&] {
        event.Unsubscribe(ears[0]);
        throw std::logic_error("listener failed");
    });
    Ear* after = MakeEar("after");
    event.Subscribe(after, &Ear::Hear);
    EXPECT_THROW(Raise(event), std::logic_error);
    EXPECT_THAT(heard, ElementsAre("a"));
    event.Unsubscribe(thrower);
    EXPECT_THAT(Raise(event), ElementsAre("after"));
    EXPECT_EQ(event.ListenerCount(), 1u);
}

TEST_F(EventTest, AListenerMayDestroyTheEventItRaises) {
    std::optional<Event<>> event(std::in_place);
    std::vector<Ear*> ears = Listen(*event, 1);
    bool nested = true;
    event->SubscribeUnowned([&] {
        // From inside a nested raise: both raises end without touching the dead event.
        if (std::exchange(nested, false))
            event->Invoke();
        else
            event.reset();
    });
    event->Subscribe(MakeEar("never"), &Ear::Hear);
    heard.clear();
    event->Invoke();
    EXPECT_FALSE(event.has_value());
    EXPECT_THAT(heard, ElementsAre("a", "a"));
}

TEST_F(EventTest, OwnersAreEngineObjectsAndUnsubscribingByOwnerTakesAllOfItsListeners) {
    Event<> event;
    const Object* none = nullptr;
    EXPECT_THROW(event.Subscribe(none, [] {}), std::invalid_argument);
    std::vector<Ear*> ears = Listen(event, 2);
    event.Subscribe(ears[0], [&] { heard.push_back("a again"); });
    event.Unsubscribe(ears[0]);
    EXPECT_THAT(Raise(event), ElementsAre("b"));
    // Ids are never reused, so an old one cannot take a newer listener away.
    SubscriptionId old = event.SubscribeUnowned([] {});
    event.Clear();
    event.Subscribe(ears[0], &Ear::Hear);
    event.Unsubscribe(old);
    EXPECT_THAT(Raise(event), ElementsAre("a"));
}

// An id stays the one subscription it named when events are moved into one another, in every
// direction: the moved-in listeners keep theirs, and one kept from before the move removes nothing.
TEST_F(EventTest, IdsFromBeforeAMoveRemoveNoOtherListener) {
    Event<> target, source;
    SubscriptionId droppedIds[3];
    for (auto& id : droppedIds) id = target.SubscribeUnowned([] {});
    Ear* moved = MakeEar("moved");
    SubscriptionId movedId = source.Subscribe(moved, &Ear::Hear);
    target = std::move(source);
    Ear* later = MakeEar("later");
    target.Subscribe(later, &Ear::Hear);
    for (SubscriptionId id : droppedIds) target.Unsubscribe(id);  // listeners the move dropped
    EXPECT_THAT(Raise(target), ElementsAre("moved", "later"));
    target.Unsubscribe(movedId);
    EXPECT_THAT(Raise(target), ElementsAre("later"));

    // And the moved-from event, used again, hands out ids that take nothing from the other.
    SubscriptionId fresh = source.SubscribeUnowned([] {});
    target.Unsubscribe(fresh);
    EXPECT_THAT(Raise(target), ElementsAre("later"));
}

}  // namespace
}  // namespace cd::test
