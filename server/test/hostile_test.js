// What hostile or careless clients tried on the rooms, and what the rooms answer.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { startServer } = require("../tools/spawn_server");
const { RoomClient, request } = require("../tools/room_client");
const rules = require("../rules");

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const car = (i, p = "Online/Car_0", o = false) => ({ i, p, o, x: [0, 0, 0], r: [0, 0, 0, 1] });

test("the room server against hostile clients", async (t) => {
  const server = await startServer();
  t.after(() => server.stop());

  await t.test("a seat taken and never confirmed is released; nobody sees it as a player", async () => {
    const real = await RoomClient.join(server.base, "joinOrCreate", { roomName: "seats", name: "Real" });
    const silent = [];
    for (let k = 0; k < 3; k++) {
      silent.push(await RoomClient.join(server.base, "join", { roomName: "seats", name: `S${k}` }, { confirm: false }));
    }
    // The room is full of seats: a fifth cannot come in yet.
    await assert.rejects(RoomClient.join(server.base, "join", { roomName: "seats", name: "Late" }));
    real.send("spawn", car(100001));
    for (let k = 0; k < 20; k++) real.send("pose", { i: 100001, x: [k, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] });
    await Promise.all(silent.map((s) => s.closedWithin(rules.CONFIRM_MS + 3000)));
    assert.strictEqual(real.messages.filter((m) => m.type === "entered").length, 0, "the silent seats never entered");
    const stats = await request(server.base, "GET", "/stats");
    assert.strictEqual(stats.closed.unconfirmed, 3, JSON.stringify(stats));
    // The seats are free again.
    const late = await RoomClient.join(server.base, "join", { roomName: "seats", name: "Late" });
    assert.strictEqual(late.welcome.players.length, 2);
    assert.deepStrictEqual(await real.next("entered"), { a: late.welcome.actor, n: "Late" });
    assert.strictEqual(late.welcome.actor, 2, "the lowest free actor number");
    late.leave();
    real.leave();
  });

  await t.test("the master loads only the online city; only the master places room-only objects", async () => {
    const master = await RoomClient.join(server.base, "joinOrCreate", { roomName: "kinds", name: "M" });
    const other = await RoomClient.join(server.base, "join", { roomName: "kinds", name: "O" });
    master.send("load", { s: "City_0" });
    master.send("load", { s: "Garage" });
    other.send("spawn", car(200001, "Online/BonusMoney", false));  // a fake money of its own
    other.send("spawn", car(200002, "Online/Car_1", false));
    assert.strictEqual((await master.next("spawned")).i, 200002, "the fake money never reached the room");
    master.send("load", { s: "City_Online" });
    assert.deepStrictEqual(await other.next("load"), { s: "City_Online" });
    assert.strictEqual(other.messages.filter((m) => m.type === "load").length, 0, "no other scene was relayed");
    assert.strictEqual((await other.next("spawned")).i, 200002, "its own car, told back");
    master.send("spawn", car(100001, "Online/BonusMoney", true));
    assert.strictEqual((await other.next("spawned")).o, 0);
    const late = await RoomClient.join(server.base, "join", { roomName: "kinds", name: "L" });
    assert.strictEqual(late.welcome.scene, "City_Online");
    assert.deepStrictEqual(late.welcome.objects.map((o) => o.i).sort(), [100001, 200002]);
    for (const c of [master, other, late]) c.leave();
  });

  await t.test("rooms are found by the name they show, and a full one is full", async () => {
    const before = await request(server.base, "GET", "/lobby");
    const a = await RoomClient.join(server.base, "joinOrCreate", { roomName: "  Lobby\u0007\u200f ", name: "A" });
    assert.strictEqual(a.welcome.room, "Lobby");
    const b = await RoomClient.join(server.base, "joinOrCreate", { roomName: "Lobby", name: "B" });
    assert.strictEqual(b.welcome.players.length, 2, "the same room, not a second 'Lobby'");
    await assert.rejects(RoomClient.join(server.base, "create", { roomName: "Lobby\u0000", uniqueName: true }), /exists/);
    const more = [await RoomClient.join(server.base, "join", { roomName: "Lobby " }),
      await RoomClient.join(server.base, "join", { roomName: "Lobby" })];
    await assert.rejects(RoomClient.join(server.base, "joinOrCreate", { roomName: "Lobby", name: "E" }), /full/);
    const listed = (await request(server.base, "GET", "/matchmake/city")).filter((r) => r.metadata.roomName === "Lobby");
    assert.strictEqual(listed.length, 0, "one 'Lobby', full, so not listed");
    // The counters count it, and a private room too; the listing shows neither.
    const hidden = await RoomClient.join(server.base, "create", { roomName: "hidden", visible: false, name: "H" });
    const lobby = await request(server.base, "GET", "/lobby");
    assert.deepStrictEqual({ rooms: lobby.rooms - before.rooms, players: lobby.players - before.players }, { rooms: 2, players: 5 });
    for (const c of [a, b, ...more, hidden]) await c.leaveAndWait();
  });

  await t.test("a pose goes on as sent, or without what is not a pose's", async () => {
    const a = await RoomClient.join(server.base, "joinOrCreate", { roomName: "poses", name: "A" });
    const b = await RoomClient.join(server.base, "join", { roomName: "poses", name: "B" });
    a.send("spawn", car(100001));
    await b.next("spawned");
    a.send("pose", { i: 100001, x: [1.5, 2, 3], r: [0, 0, 0, 1], v: [4, 5, 6] });
    assert.deepStrictEqual(await b.next("pose"), { i: 100001, x: [1.5, 2, 3], r: [0, 0, 0, 1], v: [4, 5, 6] });
    a.send("pose", { i: 100001, x: [7, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0], extra: "x".repeat(500) });
    assert.deepStrictEqual(await b.next("pose"), { i: 100001, x: [7, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] });
    a.leave();
    b.leave();
  });

  await t.test("nicknames lose invisible and direction characters", async () => {
    const c = await RoomClient.join(server.base, "joinOrCreate", {
      roomName: "names", name: "\u202eAnn\u200b\u200d\u2066x\ufeff\u061c",
    });
    assert.strictEqual(c.welcome.players[0].n, "Annx");
    c.leave();
  });

  await t.test("oversized frames are one log line each at most, without a stack", async () => {
    const before = server.output().split("\n").length;
    for (let k = 0; k < 3; k++) {
      const c = await RoomClient.join(server.base, "joinOrCreate", { roomName: "big", name: "B" });
      c.sendRaw(Buffer.alloc(4096, 13));
      await c.closedWithin(3000);
    }
    await sleep(100);
    const lines = server.output().split("\n").slice(before - 1).filter((l) => l.trim());
    const about = lines.filter((l) => /frame over 1024 bytes/.test(l));
    assert.ok(about.length >= 1 && about.length <= 3, lines.join("\n"));
    assert.ok(!lines.some((l) => /^\s+at /.test(l)), lines.join("\n"));
  });
});
