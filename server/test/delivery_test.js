// What waits in the server for one client is bounded: one that does not read is cut off.
"use strict";

const test = require("node:test");
const assert = require("node:assert");
const { ClientState } = require("@colyseus/core");
const { CityRoom } = require("../city_room");
const rules = require("../rules");
const { stats } = require("../stats");

// A joined client whose socket has `waiting` bytes it could not write yet.
function fakeClient(waiting) {
  return {
    state: ClientState.JOINED,
    sent: 0,
    terminated: false,
    ref: {
      readyState: 1,
      bufferedAmount: waiting,
      terminate() {
        this.owner.terminated = true;
      },
    },
    raw() {
      this.sent++;
    },
  };
}

test("a client that does not keep up is cut off at the bound, the others get their messages", async () => {
  const room = new CityRoom();
  // A room outside a server: nothing to patch or dispose of, no timers left behind.
  room.setPatchRate(null);
  clearTimeout(room._autoDisposeTimeout);
  room.displayName = "t";
  const reader = fakeClient(0);
  const stuck = fakeClient(rules.MAX_QUEUED_BYTES + 1);
  const nearly = fakeClient(rules.MAX_QUEUED_BYTES);
  for (const c of [reader, stuck, nearly]) c.ref.owner = c;
  room.members = new Map([["a", { client: reader }], ["b", { client: stuck }], ["c", { client: nearly }]]);
  const before = stats.closed.slow;
  room.relay("pose", { i: 100001, x: [0, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] });
  room.relay("pose", { i: 100001, x: [1, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] });
  await new Promise((r) => setImmediate(r));  // the turn's frames go out together
  assert.strictEqual(reader.sent, 2);
  assert.strictEqual(nearly.sent, 2, "at the bound, still sent");
  assert.strictEqual(stuck.sent, 0, "nothing more queued for it");
  assert.strictEqual(stuck.terminated, true);
  assert.strictEqual(stats.closed.slow - before, 1, "cut off once");
});
