// A room that many come to and leave: its actor numbers, and so its object ids, stay small.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { startServer } = require("../tools/spawn_server");
const { RoomClient } = require("../tools/room_client");
const rules = require("../rules");

// Past the count at which actor x 100000 + n no longer fits 32 bits when numbers are not reused.
const CYCLES = Math.ceil(2 ** 31 / rules.IDS_PER_ACTOR) + 50;

test("joining and leaving a room past the id space keeps newcomers' objects valid", async (t) => {
  const server = await startServer();
  t.after(() => server.stop());
  const stayer = await RoomClient.join(server.base, "joinOrCreate", { roomName: "churn", name: "Stayer" });
  // The stayer's own listener takes what it sees; the queue of unclaimed messages stays empty.
  let entered = 0;
  stayer.on((f) => {
    if (f.type === "entered") entered++;
  });
  stayer.messages = { push() {}, findIndex() { return -1; } };

  let highest = 0;
  for (let k = 0; k < CYCLES; k++) {
    const c = await RoomClient.join(server.base, "join", { roomName: "churn", name: "Churn" });
    highest = Math.max(highest, c.welcome.actor);
    c.leave();  // not waited for: the next one comes at once, as a flood would
  }
  assert.ok(highest <= rules.MAX_PLAYERS, `actor numbers are reused: the highest was ${highest}`);

  // A newcomer after all that places a car the stayer sees.
  stayer.messages = [];
  const last = await RoomClient.join(server.base, "join", { roomName: "churn", name: "Last" });
  const id = last.welcome.actor * rules.IDS_PER_ACTOR + 1;
  assert.ok(id <= 2147483647, String(id));
  last.send("spawn", { i: id, p: "Online/Car_0", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });
  assert.strictEqual((await stayer.next("spawned")).i, id);
  assert.ok(entered >= CYCLES, `${entered} entries seen`);
  last.leave();
  stayer.leave();
});
