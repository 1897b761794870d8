// The message checks on their own, without a server.
const test = require("node:test");
const assert = require("node:assert");
const rules = require("../rules");

test("a message type is one of the room's own, never an object built-in", () => {
  const pose = { i: 1, x: [0, 0, 0], r: [0, 0, 0, 1], v: [0, 0, 0] };
  assert.strictEqual(rules.isWellFormed("pose", pose), true);
  for (const type of ["constructor", "toString", "valueOf", "hasOwnProperty", "__proto__", "teleport", 7]) {
    assert.strictEqual(rules.isWellFormed(type, pose), false, String(type));
  }
});
