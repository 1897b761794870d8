"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { startServer } = require("../tools/spawn_server");
const { RoomClient, request } = require("../tools/room_client");

const pose = (i, x = 0) => ({ i, x: [x, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] });

test("the room server", async (t) => {
  const server = await startServer();
  t.after(() => server.stop());

  await t.test("master, handover, room objects that stay and the late joiner's snapshot", async () => {
    const a = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r1", name: "Ann\u0007\u0000" + "x".repeat(40) });
    assert.strictEqual(a.welcome.actor, 1);
    assert.strictEqual(a.welcome.master, 1);
    assert.strictEqual(a.welcome.players[0].n, "Ann" + "x".repeat(21), "control characters stripped, 24 kept");
    const b = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r1", name: "Bob" });
    assert.strictEqual(b.welcome.actor, 2);
    assert.deepStrictEqual(await a.next("entered"), { a: 2, n: "Bob" });

    a.send("spawn", { i: 100001, p: "Online/Car_0", o: false, x: [1, 2, 3], r: [0, 0, 0, 1] });
    a.send("spawn", { i: 100002, p: "Online/BonusMoney", o: true, x: [5, 0, 5], r: [0, 0, 0, 1] });
    assert.strictEqual((await b.next("spawned")).i, 100001);
    assert.strictEqual((await b.next("spawned")).o, 0, "a room object");
    a.send("pose", pose(100001, 7));
    assert.deepStrictEqual((await b.next("pose")).x, [7, 0, 0]);

    a.leave();
    assert.strictEqual((await b.next("destroyed")).i, 100001, "the leaver's car goes with it");
    assert.strictEqual((await b.next("left")).a, 1);
    assert.strictEqual((await b.next("master")).a, 2, "the oldest member left takes over");

    const c = await RoomClient.join(server.base, "join", { roomName: "r1", name: "Cy" });
    assert.deepStrictEqual(c.welcome.objects.map((o) => o.i), [100002], "the room object outlived its creator");
    assert.strictEqual(c.welcome.master, 2);
    // The new master may move the room's money; the newcomer may not.
    c.send("destroy", { i: 100002 });
    b.send("destroy", { i: 100002 });
    assert.strictEqual((await c.next("destroyed")).i, 100002);
    b.leave();
    c.leave();
  });

  await t.test("a malicious client is cut off while the others play on", async () => {
    const good = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Good" });
    const other = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Other" });
    good.send("spawn", { i: 100001, p: "Online/Car_1", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });
    await other.next("spawned");

    // Forbidden but well-formed: dropped and counted, the connection stays.
    const bad = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Bad" });
    bad.send("pose", pose(100001, 99));  // somebody else's car
    bad.send("destroy", { i: 100001 });
    bad.send("spawn", { i: 100001, p: "Online/Car_1", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });  // not its id block
    bad.send("spawn", { i: 300001, p: "Online/X", o: true, x: [0, 0, 0], r: [0, 0, 0, 1] });  // not the master
    bad.send("load", { s: "City_0" });  // not the master
    await new Promise((r) => setTimeout(r, 200));
    assert.strictEqual(bad.closed, null, "forbidden messages are dropped, not fatal");
    let stats = await request(server.base, "GET", "/stats");
    assert.ok(stats.dropped.forbidden >= 5, JSON.stringify(stats));

    // A flood past the rate: the excess is dropped.
    for (let k = 0; k < 300; k++) bad.send("spawn", { i: 300010 + k, p: "Online/Car_2", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });
    await new Promise((r) => setTimeout(r, 200));
    stats = await request(server.base, "GET", "/stats");
    assert.ok(stats.dropped.rate > 0, JSON.stringify(stats));

    // Malformed: the connection is cut.
    bad.send("pose", { i: 300001, x: [NaN, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] });
    await bad.closedWithin(3000);

    const bad2 = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Bad2" });
    bad2.sendRaw(Buffer.from([13, 0xc1, 0xff, 0x00]));  // not MessagePack
    await bad2.closedWithin(3000);
    const bad3 = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Bad3" });
    bad3.sendRaw(Buffer.alloc(64 * 1024, 13));  // oversized
    await bad3.closedWithin(3000);
    const bad4 = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Bad4" });
    bad4.send("teleport", { i: 1 });  // no such message
    await bad4.closedWithin(3000);
    const bad5 = await RoomClient.join(server.base, "joinOrCreate", { roomName: "r2", name: "Bad5" });
    bad5.send("spawn", { i: 600001, p: "../../etc/passwd", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });  // not a template name
    await bad5.closedWithin(3000);

    // The others never noticed.
    good.send("pose", pose(100001, 3));
    assert.deepStrictEqual((await other.next("pose")).x, [3, 0, 0]);
    assert.strictEqual(good.closed, null);
    assert.strictEqual(other.closed, null);
    stats = await request(server.base, "GET", "/stats");
    assert.ok(stats.closed.malformed >= 4 && stats.closed.oversized >= 1, JSON.stringify(stats));
    good.leave();
    other.leave();
  });

  await t.test("rooms by name: create fails on a taken name, join fails on a missing one, at most four", async () => {
    const a = await RoomClient.join(server.base, "create", { roomName: "r3", uniqueName: true, maxPlayers: 9 });
    assert.strictEqual(a.welcome.max, 4);
    await assert.rejects(RoomClient.join(server.base, "create", { roomName: "r3", uniqueName: true }), /exists/);
    await assert.rejects(RoomClient.join(server.base, "join", { roomName: "nowhere" }), /no rooms found/);
    const more = [];
    for (let k = 0; k < 3; k++) more.push(await RoomClient.join(server.base, "join", { roomName: "r3" }));
    await assert.rejects(RoomClient.join(server.base, "join", { roomName: "r3" }));
    for (const c of [a, ...more]) c.leave();
  });

  await t.test("a matchmaking request with a huge body is refused and the server goes on", async () => {
    const res = await fetch(`${server.base}/matchmake/joinOrCreate/city`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ roomName: "big", name: "x".repeat(100000) }),
    }).catch((e) => ({ status: "closed", e }));
    assert.ok(res.status === 413 || res.status === "closed", String(res.status));
    const ok = await RoomClient.join(server.base, "joinOrCreate", { roomName: "small", name: "y" });
    assert.strictEqual(ok.welcome.room, "small");
    ok.leave();
  });

  await t.test("SIGTERM stops it cleanly", async () => {
    assert.strictEqual(await server.stop(), 0);
  });
});
