// What the city room accepts from its clients. Everything a client sends is checked here before
// the room acts on it or relays it to the others.
"use strict";

const IDS_PER_ACTOR = 100000;
const MAX_PLAYERS = 4;
const MAX_OWNED_OBJECTS = 16;
const MAX_ROOM_OBJECTS = 32;
const MAX_NICKNAME = 24;
const MAX_ROOM_NAME = 32;
// Messages a second a client may send, and the burst it may save up; the rest are dropped.
const RATE_PER_SECOND = 40;
const RATE_BURST = 80;
// The largest WebSocket frame the server reads; a larger one closes that connection.
const MAX_FRAME_BYTES = 1024;
// A client holds its seat only once it confirms the join; one that does not within this time is
// let go, seat and all.
const CONFIRM_MS = 5000;
// What may wait in the server to go out to one client. A client that reads slower than the room
// sends is cut off rather than buffered for ever.
const MAX_QUEUED_BYTES = 64 * 1024;
// The scenes rooms of this game play in: a master may send the room to these only.
const ROOM_SCENES = ["City_Online"];
// Templates the room owns, placed by the master alone: a player's own copy would be a second one.
const ROOM_ONLY_TEMPLATES = ["Online/BonusMoney"];

const SAFE_PATH = /^[A-Za-z0-9_]+(\/[A-Za-z0-9_]+)*$/;

function isSafePath(p) {
  return typeof p === "string" && p.length > 0 && p.length <= 64 && SAFE_PATH.test(p);
}

// Characters that show nothing but change how the text around them looks: zero-width ones and
// the bidirectional controls, which make a name read as another or reverse what follows it.
function isInvisible(cp) {
  return cp === 0x061c || cp === 0x180e || (cp >= 0x200b && cp <= 0x200f) || (cp >= 0x202a && cp <= 0x202e) ||
    (cp >= 0x2060 && cp <= 0x2069) || cp === 0xfeff;
}

// Control characters (C0, DEL, C1, line and paragraph separators) and invisible ones dropped, at
// most `max` code points.
function cleanText(text, max) {
  if (typeof text !== "string") return "";
  let out = "";
  let kept = 0;
  for (const ch of text) {
    if (kept >= max) break;
    const cp = ch.codePointAt(0);
    if (cp < 0x20 || (cp >= 0x7f && cp < 0xa0) || cp === 0x2028 || cp === 0x2029) continue;
    if (cp >= 0xd800 && cp <= 0xdfff) continue;  // a lone surrogate
    if (isInvisible(cp)) continue;
    out += ch;
    kept++;
  }
  return out;
}

const cleanNickName = (name) => cleanText(name, MAX_NICKNAME);
const cleanRoomName = (name) => cleanText(name, MAX_ROOM_NAME).trim();

function isInt(v) {
  return Number.isInteger(v) && v >= -2147483648 && v <= 2147483647;
}

function isNumbers(v, n) {
  return Array.isArray(v) && v.length === n && v.every((x) => typeof x === "number" && Number.isFinite(x));
}

function isMap(m) {
  return m !== null && typeof m === "object" && !Array.isArray(m) && !(m instanceof Uint8Array);
}

// The shape of each message a client may send; a message of another type or shape is malformed.
const SHAPES = {
  spawn: (m) => isMap(m) && isInt(m.i) && isSafePath(m.p) && typeof m.o === "boolean" && isNumbers(m.x, 3) && isNumbers(m.r, 4),
  destroy: (m) => isMap(m) && isInt(m.i),
  pose: (m) => isMap(m) && isInt(m.i) && isNumbers(m.x, 3) && isNumbers(m.r, 4) && isNumbers(m.v, 3),
  load: (m) => isMap(m) && isSafePath(m.s),
};

const isRoomScene = (scene) => ROOM_SCENES.includes(scene);
const isRoomOnlyTemplate = (path) => ROOM_ONLY_TEMPLATES.includes(path);

// The lowest actor number no member holds. Numbers are reused, so that object ids
// (actor * IDS_PER_ACTOR + n) stay small for the life of a room however many come and go.
function freeActor(taken) {
  let actor = 1;
  while (taken.has(actor)) actor++;
  return actor;
}

function isWellFormed(type, message) {
  // Own keys only: a type named after an object's built-in ("constructor", "valueOf") is no message.
  return typeof type === "string" && Object.hasOwn(SHAPES, type) && SHAPES[type](message);
}

// A token bucket per client: true while the client keeps to its rate.
class RateLimit {
  constructor(now, rate = RATE_PER_SECOND, burst = RATE_BURST) {
    this.rate = rate;
    this.burst = burst;
    this.tokens = burst;
    this.at = now;
  }
  take(now) {
    this.tokens = Math.min(this.burst, this.tokens + ((now - this.at) / 1000) * this.rate);
    this.at = now;
    if (this.tokens < 1) return false;
    this.tokens -= 1;
    return true;
  }
}

module.exports = {
  IDS_PER_ACTOR, MAX_PLAYERS, MAX_OWNED_OBJECTS, MAX_ROOM_OBJECTS, MAX_FRAME_BYTES, CONFIRM_MS, MAX_QUEUED_BYTES,
  ROOM_SCENES, isSafePath, cleanNickName, cleanRoomName, isWellFormed, isRoomScene, isRoomOnlyTemplate, freeActor,
  RateLimit,
};
