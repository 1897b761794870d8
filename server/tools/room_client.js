// A client of the room server speaking its wire protocol directly (HTTP matchmaking, WebSocket,
// MessagePack), for the server's tests and the load script.
"use strict";

const http = require("http");
const WebSocket = require("ws");
const { pack, Unpackr } = require("msgpackr");

const JOIN_ROOM = 10;
const ERROR = 11;
const LEAVE_ROOM = 12;
const ROOM_DATA = 13;

// Kept-alive connections: the tests and the load tool make many calls.
const agent = new http.Agent({ keepAlive: true, maxSockets: 64 });

function request(base, method, path, body, retried = false) {
  return new Promise((resolve, reject) => {
    const url = new URL(path, base);
    const data = body === undefined ? undefined : Buffer.from(JSON.stringify(body));
    const req = http.request(url, { method, agent, headers: data ? { "Content-Type": "application/json", "Content-Length": data.length } : {} }, (res) => {
      const chunks = [];
      res.on("data", (c) => chunks.push(c));
      res.on("end", () => {
        try {
          resolve(JSON.parse(Buffer.concat(chunks).toString() || "null"));
        } catch (e) {
          reject(e);
        }
      });
    });
    req.on("error", (e) => {
      // A kept-alive socket the server closed as idle just as it was reused: once more, anew.
      if (!retried && req.reusedSocket && e.code === "ECONNRESET") {
        request(base, method, path, body, true).then(resolve, reject);
      } else {
        reject(e);
      }
    });
    if (data) req.write(data);
    req.end();
  });
}

// The type (a MessagePack string, as the server reads it), then the payload.
function roomData(type, message) {
  return Buffer.concat([Buffer.from([ROOM_DATA]), pack(type), pack(message)]);
}

const unpackr = new Unpackr({ useRecords: false });

function decodeFrame(buf) {
  const code = buf[0];
  if (code === ROOM_DATA) {
    // The type, then the payload: two MessagePack values back to back.
    const values = unpackr.unpackMultiple(buf.subarray(1));
    return { code, type: values[0], message: values[1] };
  }
  return { code };
}

class RoomClient {
  constructor(base) {
    this.base = base;  // http://host:port
    this.messages = [];
    this.listeners = [];
    this.closed = null;
  }

  // `confirm: false` takes the seat and opens the socket but never answers the handshake, as a
  // client that holds a seat without playing would.
  static async join(base, method, options, { confirm = true } = {}) {
    const c = new RoomClient(base);
    await c.enter(method, options, confirm);
    return c;
  }

  async enter(method, options, confirm = true) {
    const seat = await request(this.base, "POST", `/matchmake/${method}/city`, options);
    if (!seat || seat.error) throw new Error(seat ? seat.error : "no answer");
    const host = seat.room.publicAddress ? `ws://${seat.room.publicAddress}` : this.base.replace(/^http/, "ws");
    this.ws = new WebSocket(`${host}/${seat.room.processId}/${seat.room.roomId}?sessionId=${seat.sessionId}`);
    this.ws.binaryType = "nodebuffer";
    this.ws.on("close", (code, reason) => {
      this.closed = { code, reason: reason.toString() };
      this.emit({ closed: this.closed });
    });
    this.ws.on("error", () => {});
    this.ws.on("message", (data) => {
      const f = decodeFrame(data);
      if (f.code === JOIN_ROOM) {
        this.handshake = true;
        if (confirm) this.ws.send(Buffer.from([JOIN_ROOM]));
        this.emit({ handshake: true });
      } else if (f.code === ROOM_DATA) {
        this.messages.push(f);
        this.emit(f);
      } else if (f.code === ERROR) this.emit({ error: true });
    });
    if (!confirm) {
      await this.until((f) => f.handshake, 5000, "no join handshake");
      return null;
    }
    this.welcome = await this.next("welcome", 5000);
    return this.welcome;
  }

  emit(f) {
    for (const l of this.listeners.slice()) l(f);
  }

  on(fn) {
    this.listeners.push(fn);
  }

  // The next message of the type (or one already received and not yet taken).
  next(type, timeoutMs = 5000) {
    const i = this.messages.findIndex((m) => m.type === type);
    if (i >= 0) return Promise.resolve(this.messages.splice(i, 1)[0].message);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`no '${type}' within ${timeoutMs} ms`)), timeoutMs);
      const l = (f) => {
        if (f.type === type) {
          const j = this.messages.indexOf(f);
          if (j >= 0) this.messages.splice(j, 1);
          clearTimeout(timer);
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve(f.message);
        }
      };
      this.listeners.push(l);
    });
  }

  // Resolves with the first frame (or close) that passes the test, else rejects after the time.
  until(test, timeoutMs, what) {
    return new Promise((resolve, reject) => {
      const l = (f) => {
        if (!test(f)) return;
        clearTimeout(timer);
        this.listeners.splice(this.listeners.indexOf(l), 1);
        resolve(f);
      };
      const timer = setTimeout(() => {
        this.listeners.splice(this.listeners.indexOf(l), 1);
        reject(new Error(`${what} within ${timeoutMs} ms`));
      }, timeoutMs);
      this.listeners.push(l);
    });
  }

  // Resolves with the close, or rejects when the connection is still open after the time.
  closedWithin(timeoutMs) {
    if (this.closed) return Promise.resolve(this.closed);
    return this.until((f) => f.closed, timeoutMs, "still open").then((f) => f.closed, () => {
      throw new Error(`still open after ${timeoutMs} ms`);
    });
  }

  // Leaves and resolves once the socket is closed.
  async leaveAndWait(timeoutMs = 5000) {
    this.leave();
    await this.closedWithin(timeoutMs);
  }

  send(type, message) {
    this.ws.send(roomData(type, message));
  }

  sendRaw(bytes) {
    this.ws.send(bytes);
  }

  leave() {
    if (this.ws && this.ws.readyState === WebSocket.OPEN) {
      this.ws.send(Buffer.from([LEAVE_ROOM]));
      this.ws.close();
    }
  }
}

module.exports = { RoomClient, request, roomData };
