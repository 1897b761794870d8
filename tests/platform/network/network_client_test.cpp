/*
 * Drives NetworkClient through joining, spawning, moving and leaving, with most scenarios run both
 * over an in-process backend and over a room server started as a child process. The fixture
 * creates connected clients and polls them together; Poll hands over events and brings a client's
 * view of the room up to date, and the tests check both. The effect of a request is awaited by
 * polling for a condition, not assumed to be there at once. Tests outside the fixture poll their
 * own client, one of them against scripted events.
 */
#include "platform/network/network_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "platform/network/in_process_backend.h"
#include "platform/network/room_server_backend.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace cd::test {
namespace {

enum class Backend { InProcess, RoomServer };

// One room server for the whole program: starting node costs a second.
class SharedServer {
public:
    // The static is built on the first call, so a run that picks just the in-process cases does
    // not start the server.
    static SharedServer& Get() {
        static SharedServer s;
        return s;
    }
    // Null when node is not available, so check NodeAvailable() before using the result, as SetUp
    // does.
    RoomServerProcess* server() { return server_.get(); }

private:
    SharedServer() {
        if (!NodeAvailable()) return;
        dir_ = std::make_unique<TempDir>();
        server_ = std::make_unique<RoomServerProcess>(dir_->path());
    }
    // Declared before server_ so that it is destroyed after it: the process object goes while its
    // directory still exists.
    std::unique_ptr<TempDir> dir_;
    std::unique_ptr<RoomServerProcess> server_;
};

class NetworkClientTest : public ::testing::TestWithParam<Backend> {
protected:
    // A skip or a failed assertion here keeps the test body from running, so the bodies can rely
    // on a started server. The node check must come first, since server() is null without node.
    void SetUp() override {
        if (GetParam() == Backend::RoomServer) {
            if (!NodeAvailable()) GTEST_SKIP() << "node is not installed: the room server cannot run";
            ASSERT_TRUE(SharedServer::Get().server()->started()) << SharedServer::Get().server()->process().Output();
        }
    }

    // Returns a client that is connected and polled by the fixture. The caller owns it, while
    // clients_ keeps a raw pointer, so it must live as long as the test still calls PollUntil or
    // Settle.
    std::unique_ptr<NetworkClient> NewClient(const std::string& nick) {
        std::unique_ptr<NetworkBackend> backend;
        if (GetParam() == Backend::InProcess)
            backend = std::make_unique<InProcessBackend>();
        else
            backend = std::make_unique<RoomServerBackend>(SharedServer::Get().server()->url());
        auto c = std::make_unique<NetworkClient>(std::move(backend));
        c->SetNickName(nick);
        c->Connect();
        // Must come before the wait below: PollUntil polls what is in clients_, and a client
        // missing there would not see its connection complete.
        clients_.push_back(c.get());
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(PollUntil([&] { return c->IsConnectedAndReady(); })) << nick << " did not connect";
        return c;
    }

    // Polls every client (keeping what each saw) until the condition holds.
    bool PollUntil(const std::function<bool()>& condition, double seconds = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            // Polling comes before the condition and the deadline, so even a wait of 0 seconds
            // polls every client at least once.
            for (NetworkClient* c : clients_)
                for (auto& e : c->Poll()) seen_[c].push_back(e);
            if (condition()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // Lets what is under way arrive, for checks that something did not happen.
    void Settle() {
        // The condition is never true, so the whole time is used: 0.3 seconds for messages to
        // cross the wire, or at least one round of polls in process.
        PollUntil([] { return false; }, GetParam() == Backend::RoomServer ? 0.3 : 0.0);
    }

    // Everything recorded for this client since the test began or seen_ was last cleared. A client
    // without events gets an empty list.
    std::vector<NetEvent>& Seen(NetworkClient& c) { return seen_[&c]; }
    int Count(NetworkClient& c, NetEvent::Kind kind) {
        int n = 0;
        for (auto& e : seen_[&c]) n += e.kind == kind;
        return n;
    }

    // A room name no other test of this run uses.
    std::string Room(const std::string& base) {
        // The base must differ between tests because the server is shared by them all. The suffix
        // keeps the two backend runs of one test apart, as in "rules_local" and "rules_server".
        return base + (GetParam() == Backend::InProcess ? "_local" : "_server");
    }

    std::vector<NetworkClient*> clients_;
    std::map<NetworkClient*, std::vector<NetEvent>> seen_;
};

TEST_P(NetworkClientTest, MasterHandoverOwnedObjectsGoRoomObjectsStayLateJoinerGetsThem) {
    auto a = NewClient("Ann");
    auto b = NewClient("Bob");
    std::string room = Room("handover");
    a->JoinOrCreateRoom(room, {});
    // Ann must be in before Bob asks, since the first to enter is the one expected to be master.
    ASSERT_TRUE(PollUntil([&] { return a->InRoom(); }));
    b->JoinOrCreateRoom(room, {});
    // Waits for both sides: Bob being in does not mean that Ann has already polled the news of it.
    ASSERT_TRUE(PollUntil([&] { return b->InRoom() && a->PlayerCount() == 2; }));
    EXPECT_TRUE(a->IsMasterClient());
    EXPECT_FALSE(b->IsMasterClient());
    EXPECT_EQ(b->roomName(), room);
    EXPECT_EQ(b->maxPlayers(), 4);

    a->LoadScene("City_Online");
    // The last argument decides the owner: false gives the object to the spawning actor, true to
    // the room. That is what later decides whether it survives Ann's leaving.
    int car = a->Spawn("Online/Car_0", {1, 2, 3}, {1, 0, 0, 0}, false);
    int money = a->Spawn("Online/BonusMoney", {5, 0, 5}, {1, 0, 0, 0}, true);
    ASSERT_TRUE(PollUntil([&] { return b->objects().size() == 2 && b->roomScene() == "City_Online"; }));
    EXPECT_EQ(b->objects().at(car).owner, a->actor());
    EXPECT_EQ(b->objects().at(money).owner, kRoomOwner);
    EXPECT_EQ(b->objects().at(car).position, glm::vec3(1, 2, 3));

    a->SendPose({car, {7, 0, 1}, {1, 0, 0, 0}, {3, 0, 0}});
    ASSERT_TRUE(PollUntil([&] { return Count(*b, NetEvent::Kind::Pose) == 1; }));
    EXPECT_EQ(b->objects().at(car).position, glm::vec3(7, 0, 1));
    EXPECT_EQ(Count(*a, NetEvent::Kind::Pose), 0) << "a pose is not echoed to its sender";

    a->LeaveRoom();
    ASSERT_TRUE(PollUntil([&] { return b->IsMasterClient(); }));
    EXPECT_EQ(b->PlayerCount(), 1);
    EXPECT_EQ(b->objects().count(car), 0u) << "the leaver's car went with it";
    EXPECT_EQ(b->objects().count(money), 1u) << "the room's money stayed";

    // Cy enters after all the spawning and scene loading, so what he sees must come from the state
    // handed over on joining, not from the earlier events.
    auto c = NewClient("Cy");
    c->JoinRoom(room);
    ASSERT_TRUE(PollUntil([&] { return c->InRoom(); }));
    EXPECT_EQ(c->master(), b->actor());
    EXPECT_EQ(c->roomScene(), "City_Online");
    ASSERT_EQ(c->objects().size(), 1u);
    EXPECT_EQ(c->objects().begin()->second.path, "Online/BonusMoney");
    // The new master controls the room's money; the newcomer does not.
    EXPECT_TRUE(b->Controls(c->objects().begin()->second));
    EXPECT_FALSE(c->Controls(c->objects().begin()->second));
}

TEST_P(NetworkClientTest, TheRoomRefusesWhatAClientMayNotDo) {
    // Without the two control characters the name has 43 characters, and the cut at 24 leaves
    // "Ann" and 21 x's. Cutting first and dropping afterwards would leave just 19 x's.
    auto a = NewClient("Ann\x07\n" + std::string(40, 'x'));
    auto b = NewClient("Bob");
    std::string room = Room("rules");
    a->JoinOrCreateRoom(room, {});
    ASSERT_TRUE(PollUntil([&] { return a->InRoom(); }));
    b->JoinOrCreateRoom(room, {});
    ASSERT_TRUE(PollUntil([&] { return b->InRoom() && a->PlayerCount() == 2; }));
    ASSERT_EQ(b->players().size(), 2u);
    EXPECT_EQ(b->players()[0].name, "Ann" + std::string(21, 'x')) << "control characters dropped, 24 kept";

    int car = a->Spawn("Online/Car_0", {0, 0, 0}, {1, 0, 0, 0}, false);
    ASSERT_TRUE(PollUntil([&] { return b->objects().count(car) == 1; }));
    // The client picks the id itself, before the room has answered: Bob is actor 2, so his first
    // id is 2 * 100000 + 1. A nonzero result therefore means that the request was made, not that
    // the room accepted it.
    EXPECT_EQ(b->Spawn("Online/BonusMoney", {0, 0, 0}, {1, 0, 0, 0}, true), 200001) << "asked, but not the master";
    b->Destroy(car);
    b->SendPose({car, {50, 0, 50}, {1, 0, 0, 0}, {0, 0, 0}});
    b->LoadScene("City_0");
    // The client turns this path down itself and returns 0, the value that stands for no object.
    EXPECT_EQ(b->Spawn("../../secret", {0, 0, 0}, {1, 0, 0, 0}, false), 0) << "never sent";
    // A refusal gives nothing to wait for, so time must pass before the checks below can show that
    // nothing arrived.
    Settle();
    EXPECT_EQ(a->objects().size(), 1u) << "no room object from a client that is not the master, nothing odd";
    EXPECT_EQ(a->objects().at(car).position, glm::vec3(0, 0, 0)) << "nobody else moves my car";
    EXPECT_EQ(Count(*a, NetEvent::Kind::Destroyed), 0);
    EXPECT_EQ(Count(*a, NetEvent::Kind::LoadScene), 0);
    // Refused requests are dropped without costing either player the place in the room.
    EXPECT_TRUE(a->InRoom());
    EXPECT_TRUE(b->InRoom());
}

TEST_P(NetworkClientTest, RoomsByNameFailAsPlayersExpectAndHoldFour) {
    auto a = NewClient("A");
    std::string room = Room("names");
    a->CreateRoom(room, {.maxPlayers = 9});
    ASSERT_TRUE(PollUntil([&] { return a->InRoom(); }));
    EXPECT_EQ(a->maxPlayers(), 4) << "a room of this game holds four whatever is asked";

    auto b = NewClient("B");
    b->CreateRoom(room, {});
    // Count adds up over the whole test, so Bob's three failed attempts are awaited as 1, 2 and 3.
    ASSERT_TRUE(PollUntil([&] { return Count(*b, NetEvent::Kind::JoinFailed) == 1; }));
    EXPECT_NE(Seen(*b).back().text.find("exists"), std::string::npos) << Seen(*b).back().text;
    b->JoinRoom(Room("nowhere"));
    ASSERT_TRUE(PollUntil([&] { return Count(*b, NetEvent::Kind::JoinFailed) == 2; }));
    EXPECT_FALSE(b->InRoom());

    // Three more players beside the first fill the room's four places. They stay in this vector,
    // and so in the room, while Bob tries again.
    std::vector<std::unique_ptr<NetworkClient>> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(NewClient("M" + std::to_string(i)));
        more.back()->JoinRoom(room);
        ASSERT_TRUE(PollUntil([&] { return more.back()->InRoom(); }));
    }
    b->JoinRoom(room);
    ASSERT_TRUE(PollUntil([&] { return Count(*b, NetEvent::Kind::JoinFailed) == 3; }));
    EXPECT_EQ(a->PlayerCount(), 4);
    EXPECT_FALSE(b->InRoom());
}

TEST_P(NetworkClientTest, ActorNumbersAreReusedSoObjectIdsStayValidPastTheIdSpace) {
    auto a = NewClient("Stayer");
    auto b = NewClient("Churn");
    std::string room = Room("churn");
    a->JoinOrCreateRoom(room, {});
    ASSERT_TRUE(PollUntil([&] { return a->InRoom(); }));
    // Past 2^31 / kIdsPerActor entries, where numbers given once each would overflow the ids. The
    // room server's own test goes that far over the wire; here the client's side of it.
    int cycles = GetParam() == Backend::InProcess ? (1 << 30) / (kIdsPerActor / 2) + 50 : 40;
    int highest = 0;
    // With 100000 ids to an actor the in-process run makes 2^30 / 50000 + 50 = 21524 entries, past
    // the 21474 at which actor * kIdsPerActor would leave the range of int. Halving both numbers
    // avoids shifting 1 into the sign bit.
    for (int k = 0; k < cycles; ++k) {
        b->JoinRoom(room);
        ASSERT_TRUE(PollUntil([&] { return b->InRoom(); })) << "entry " << k;
        // The first player stays as actor 1, so 2 is free again after each leave; a higher number
        // would mean that numbers are not reused.
        highest = std::max(highest, b->actor());
        b->LeaveRoom();
        seen_.clear();  // a long run: what was seen is of no interest
    }
    EXPECT_EQ(highest, 2) << "the lowest free number, every time";

    b->JoinRoom(room);
    ASSERT_TRUE(PollUntil([&] { return b->InRoom() && a->PlayerCount() == 2; }));
    int car = b->Spawn("Online/Car_0", {0, 0, 0}, {1, 0, 0, 0}, false);
    // The first id of actor 2's block, however many entries came before: ids follow from the actor
    // number and not from the count of joins.
    EXPECT_EQ(car, 2 * kIdsPerActor + 1);
    ASSERT_TRUE(PollUntil([&] { return a->objects().count(car) == 1; }));
}

// Runs in process without the fixture, where one Poll after a request is enough to see its result.
TEST(NetworkClientIds, AnActorsIdsGoRoundItsBlockSkippingThoseInUse) {
    NetworkClient a(std::make_unique<InProcessBackend>());
    a.Connect();
    a.JoinOrCreateRoom("ids_wrap", {});
    a.Poll();
    ASSERT_TRUE(a.InRoom());
    int kept = a.Spawn("Online/Car_0", {0, 0, 0}, {1, 0, 0, 0}, false);
    a.Poll();
    ASSERT_EQ(a.objects().count(kept), 1u);
    // More objects over the room's life than the block holds, a few alive at a time.
    int last = 0;
    // For actor 1 the bounds below allow ids 100001 to 199999, which is 99999 of them with one
    // held by the kept car. 100010 spawns therefore have to go round the block and pass the kept
    // id.
    for (int k = 0; k < kIdsPerActor + 10; ++k) {
        last = a.Spawn("Online/Car_1", {0, 0, 0}, {1, 0, 0, 0}, false);
        ASSERT_GT(last, a.actor() * kIdsPerActor) << k;
        ASSERT_LT(last, (a.actor() + 1) * kIdsPerActor) << k;
        ASSERT_NE(last, kept) << "an id in use is skipped";
        a.Poll();
        ASSERT_EQ(a.objects().count(last), 1u) << "the room took id " << last;
        // Frees the id, so that at most two objects are alive and the second round finds numbers
        // to reuse.
        a.Destroy(last);
        a.Poll();
    }
    EXPECT_EQ(a.objects().size(), 1u);
    a.LeaveRoom();
}

// What the game names (the room server keeps the same), for one test.
struct GameRoomKinds {
    // The first list names the scenes a room may load, the second the objects that only the room
    // may own. The setting is not tied to one client, so the destructor empties it again, also
    // when a failed ASSERT leaves the test early. Create this before the clients so that it
    // outlasts them.
    GameRoomKinds() { SetRoomKinds({"City_Online"}, {"Online/BonusMoney"}); }
    ~GameRoomKinds() { SetRoomKinds({}, {}); }
};

TEST_P(NetworkClientTest, TheOnlineCityIsTheOnlySceneAndRoomOnlyObjectsAreTheMasters) {
    GameRoomKinds kinds;
    auto a = NewClient("Master");
    auto b = NewClient("Other");
    std::string room = Room("kinds");
    a->JoinOrCreateRoom(room, {});
    ASSERT_TRUE(PollUntil([&] { return a->InRoom(); }));
    b->JoinOrCreateRoom(room, {});
    ASSERT_TRUE(PollUntil([&] { return b->InRoom() && a->PlayerCount() == 2; }));
    // Sent by the master, so these two are refused for their scene names and not for the sender.
    a->LoadScene("City_0");
    a->LoadScene("0_Startup");
    int fake = b->Spawn("Online/BonusMoney", {1, 0, 1}, {1, 0, 0, 0}, false);
    EXPECT_NE(fake, 0) << "asked";
    int car = b->Spawn("Online/Car_0", {0, 0, 0}, {1, 0, 0, 0}, false);
    // The car was asked for after the bonus money by the same client, so once it has arrived the
    // earlier request has been dealt with and no Settle is needed.
    ASSERT_TRUE(PollUntil([&] { return a->objects().count(car) == 1; }));
    EXPECT_EQ(a->objects().count(fake), 0u) << "a player's own bonus money never reaches the room";
    EXPECT_EQ(Count(*b, NetEvent::Kind::LoadScene), 0);
    EXPECT_EQ(b->roomScene(), "");

    a->LoadScene("City_Online");
    int money = a->Spawn("Online/BonusMoney", {5, 0, 5}, {1, 0, 0, 0}, true);
    ASSERT_TRUE(PollUntil([&] { return b->roomScene() == "City_Online" && b->objects().count(money) == 1; }));
    // Exactly one: the two refused scenes did not turn up late either.
    EXPECT_EQ(Count(*b, NetEvent::Kind::LoadScene), 1);
}

TEST_P(NetworkClientTest, RoomsAreFoundByTheNameTheyShowAndAFullOneIsFull) {
    std::string room = Room("Lobby");
    auto a = NewClient("\u202eAnn\u200b\u2066\ufeff");
    // Leading and trailing spaces, the control character and the direction mark all go, which
    // leaves the plain name that the others use below.
    a->JoinOrCreateRoom("  " + room + "\a\u200f ", {});
    ASSERT_TRUE(PollUntil([&] { return a->InRoom(); }));
    EXPECT_EQ(a->roomName(), room);
    ASSERT_EQ(a->players().size(), 1u);
    EXPECT_EQ(a->players()[0].name, "Ann") << "invisible and direction characters dropped";
    std::vector<std::unique_ptr<NetworkClient>> more;
    for (int i = 0; i < 3; ++i) {
        more.push_back(NewClient("M" + std::to_string(i)));
        more.back()->JoinOrCreateRoom(room, {});
        ASSERT_TRUE(PollUntil([&] { return more.back()->InRoom(); }));
    }
    EXPECT_TRUE(PollUntil([&] { return a->PlayerCount() == 4; })) << "one room of that name, not a second";
    auto e = NewClient("E");
    // The trailing space is trimmed, so this finds the full room. Joining must then fail, and not
    // fall back to creating a second room under the same name.
    e->JoinOrCreateRoom(room + " ", {});
    ASSERT_TRUE(PollUntil([&] { return Count(*e, NetEvent::Kind::JoinFailed) == 1; }));
    EXPECT_NE(Seen(*e).back().text.find("full"), std::string::npos) << Seen(*e).back().text;
    EXPECT_FALSE(e->InRoom());
}

TEST_P(NetworkClientTest, TheLobbyCountsFullAndPrivateRoomsThatItDoesNotList) {
    auto watcher = NewClient("Watcher");
    // Lets the news of rooms left by earlier tests arrive, so that it does not shift the counts
    // taken as the baseline.
    Settle();
    ASSERT_TRUE(PollUntil([&] { return Count(*watcher, NetEvent::Kind::Lobby) >= 1; }));
    // The shared server may hold other rooms and players, so the test compares differences and not
    // totals.
    LobbyCounts before{watcher->CountOfRooms(), watcher->CountOfPlayers()};
    std::vector<std::unique_ptr<NetworkClient>> full;
    for (int i = 0; i < 2; ++i) {
        full.push_back(NewClient("F" + std::to_string(i)));
        full.back()->JoinOrCreateRoom(Room("pair"), {.maxPlayers = 2});
        ASSERT_TRUE(PollUntil([&] { return full.back()->InRoom(); }));
    }
    auto hidden = NewClient("H");
    hidden->CreateRoom(Room("hidden"), {.isVisible = false});
    ASSERT_TRUE(PollUntil([&] { return hidden->InRoom(); }));
    // The pair adds one room and two players, the hidden room one of each: together 2 rooms and 3
    // players more than before.
    ASSERT_TRUE(PollUntil([&] {
        return watcher->CountOfRooms() == before.rooms + 2 && watcher->CountOfPlayers() == before.players + 3;
    })) << watcher->CountOfRooms()
        << " rooms, " << watcher->CountOfPlayers() << " players";
    for (auto& r : watcher->rooms()) {
        EXPECT_NE(r.name, Room("pair")) << "full: not listed";
        EXPECT_NE(r.name, Room("hidden")) << "private: not listed";
    }
}

// Runs every TEST_P above once for each backend. The lambda ends the test names in the backend's
// name instead of an index, which makes them easy to filter.
INSTANTIATE_TEST_SUITE_P(Backends, NetworkClientTest, ::testing::Values(Backend::InProcess, Backend::RoomServer),
                         [](const auto& info) {
                             return info.param == Backend::InProcess ? "InProcess" : "RoomServer";
                         });

// A backend that says what a server of another build might let through.
class ScriptedBackend : public NetworkBackend {
public:
    // Events waiting for the next Poll. Tests push to it directly to play the server's part.
    std::vector<NetEvent> next;
    void Connect() override { next.push_back({.kind = NetEvent::Kind::Connected}); }
    void Disconnect() override {}
    // This and the other empty overrides drop the client's requests, so apart from Connected it
    // sees just what a test has queued.
    void SetNickName(const std::string&) override {}
    void EnterRoom(JoinMode, const std::string&, const RoomOptions&) override {}
    void LeaveRoom() override {}
    void Send(const NetRequest&) override {}
    void Poll(std::vector<NetEvent>& events) override {
        for (auto& e : next) events.push_back(std::move(e));
        // The events above were moved from, and clearing the queue makes sure that each is
        // delivered once.
        next.clear();
    }
};

TEST(NetworkClientChecks, AnotherSceneOrAPlayersOwnRoomOnlyObjectIsIgnoredWhateverTheServerLetsThrough) {
    GameRoomKinds kinds;
    auto owned = std::make_unique<ScriptedBackend>();
    // Taken before the pointer moves into the client. The move hands over ownership and leaves the
    // object where it is, so the reference holds while the client keeps its backend.
    ScriptedBackend& server = *owned;
    NetworkClient c(std::move(owned));
    c.Connect();
    c.Poll();
    NetEvent joined{.kind = NetEvent::Kind::Joined};
    joined.welcome = {
        .roomName = "r", .actor = 2, .master = 1, .scene = "City_0", .players = {{1, "M"}, {2, "Me"}}, .objects = {}};
    // Both are bonus money and differ in the owner: 100001 belongs to actor 1 and must be dropped,
    // 100002 belongs to the room and must stay.
    joined.welcome.objects = {{100001, "Online/BonusMoney", 1, {}, {}},
                              {100002, "Online/BonusMoney", kRoomOwner, {}, {}}};
    // All four events are delivered by a single Poll in this order, so the client has joined
    // before it meets the scene and the spawns.
    server.next.push_back(joined);
    server.next.push_back({.kind = NetEvent::Kind::LoadScene, .text = "Garage"});
    server.next.push_back({.kind = NetEvent::Kind::Spawned, .object = {100003, "Online/BonusMoney", 1, {}, {}}});
    server.next.push_back({.kind = NetEvent::Kind::Spawned, .object = {100004, "Online/Car_0", 1, {}, {}}});
    const auto& events = c.Poll();
    ASSERT_TRUE(c.InRoom());
    EXPECT_EQ(c.roomScene(), "") << "not a room scene: not followed";
    std::vector<int> ids;
    for (auto& [id, o] : c.objects()) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<int>{100002, 100004})) << "owned bonus money is no object of the room";
    for (auto& e : events) EXPECT_NE(e.kind, NetEvent::Kind::LoadScene);
    // A listed scene is followed, which shows that "Garage" was ignored for its name and not
    // because scene events go unheard.
    server.next.push_back({.kind = NetEvent::Kind::LoadScene, .text = "City_Online"});
    c.Poll();
    EXPECT_EQ(c.roomScene(), "City_Online");
}

TEST(RoomServerBackend, AnUnreachableServerFailsToConnectWithItsAddress) {
    NetworkClient c(std::make_unique<RoomServerBackend>("ws://127.0.0.1:" + std::to_string(FreeLoopbackPort())));
    c.Connect();
    std::string why;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The failure may take several polls to arrive, so this waits for its text for up to 10
    // seconds. On a timeout the text stays empty and the check below fails.
    while (why.empty() && std::chrono::steady_clock::now() < deadline) {
        for (auto& e : c.Poll())
            if (e.kind == NetEvent::Kind::ConnectFailed) why = e.text;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_NE(why.find("cannot reach the room server at ws://127.0.0.1:"), std::string::npos) << why;
    EXPECT_EQ(c.state(), NetworkClient::State::Disconnected);

    // An address of the wrong scheme is refused without waiting on a connection: the first Poll
    // already holds the failure, and nothing else.
    NetworkClient bad(std::make_unique<RoomServerBackend>("ftp://x"));
    bad.Connect();
    const auto& events = bad.Poll();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, NetEvent::Kind::ConnectFailed);
    EXPECT_NE(events[0].text.find("not a room server address"), std::string::npos) << events[0].text;
}

}  // namespace
}  // namespace cd::test
