// The room type of citydrive's online play ("city"). Colyseus does the rooms, the matchmaking and
// the seat reservation; this adds what the game needs: at most four players, a master client (the
// oldest member, handed on when it leaves), relayed spawn/destroy/pose/load messages, room objects
// that outlive their creator, owned objects removed with their owner, and the room's objects and
// scene sent to a late joiner. Every message is checked (rules.js). A client is a player only once
// it confirmed its join, and what waits to go out to one client is bounded.
"use strict";

const { Room, matchMaker, Protocol, ClientState, ServerError, ErrorCode, getMessageBytes } = require("@colyseus/core");
const { Unpackr } = require("msgpackr");
const rules = require("./rules");
const { stats } = require("./stats");

const unpackr = new Unpackr({ useRecords: false, mapsAsObjects: true });

// Clients with frames to go out. A socket write is a system call, which costs more than all the
// rest of a relay: each client's frames of one turn of the event loop go out in one write.
let outboxes = [];

function flushOutboxes() {
  const clients = outboxes;
  outboxes = [];
  for (const client of clients) {
    const frames = client.outbox;
    client.outbox = null;
    if (client.cutOff || client.ref.readyState !== 1 /* OPEN */) continue;
    const socket = client.ref._socket;
    if (socket) socket.cork();
    for (const bytes of frames) client.raw(bytes);
    if (socket) socket.uncork();
  }
}

// This process's rooms (and those being made) by name.
const namesHere = new Map();

class CityRoom extends Room {
  async onCreate(options) {
    // Refusals are ServerErrors: the framework answers them without a stack trace in the log.
    const refuse = (why) => {
      throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, why);
    };
    const name = rules.cleanRoomName(options.roomName);
    if (!name) refuse("a room needs a name");
    // A room is found by its cleaned name (index.js), so one of this name that exists and was not
    // chosen is full, or an explicit create of a name that is taken: no second room of one name.
    // Two asking at once for a room that is not there yet (players coming back to a restarted
    // server): the second is refused here, before the listing of the first is saved, and finds
    // the first when it asks again.
    const here = namesHere.get(name);
    if (here) refuse(here.locked ? `the room '${name}' is full` : `a room named '${name}' exists already`);
    namesHere.set(name, this);
    this.ownsName = true;
    try {
      const taken = await matchMaker.query({ name: this.roomName, roomName: name });
      if (taken.length > 0) {
        if (options.uniqueName === true) refuse(`a room named '${name}' exists already`);
        refuse(taken.some((r) => r.locked) ? `the room '${name}' is full` : `a room named '${name}' exists already`);
      }
    } catch (e) {
      if (namesHere.get(name) === this) namesHere.delete(name);
      throw e;
    }
    const max = Number.isInteger(options.maxPlayers) ? options.maxPlayers : rules.MAX_PLAYERS;
    this.maxClients = Math.min(Math.max(max, 1), rules.MAX_PLAYERS);
    this.displayName = name;
    this.open = options.open !== false;
    if (options.visible === false) await this.setPrivate(true);
    await this.setMetadata({ roomName: name });
    // The rooms keep no shared state: nothing to patch.
    this.setPatchRate(null);
    this.setSeatReservationTime(Math.ceil((2 * rules.CONFIRM_MS) / 1000));
    this.pending = new Map();  // sessionId -> { name, timer }: seated, not yet confirmed
    this.members = new Map();  // sessionId -> { actor, name, limit, dropped, client }
    this.master = 0;
    this.objects = new Map();  // id -> { i, p, o, x, r }
    this.scene = "";
  }

  onDispose() {
    if (this.ownsName && namesHere.get(this.displayName) === this) namesHere.delete(this.displayName);
  }

  onJoin(client, options) {
    if (!this.open && this.members.size + this.pending.size > 0) {
      throw new ServerError(ErrorCode.MATCHMAKE_INVALID_CRITERIA, `the room '${this.displayName}' is closed`);
    }
    // The framework sends the handshake after this; the client is a player once it answers.
    const timer = setTimeout(() => {
      if (!this.pending.has(client.sessionId)) return;
      stats.closed.unconfirmed++;
      this.cutOff(client, "join that was never confirmed", false);
    }, rules.CONFIRM_MS);
    this.pending.set(client.sessionId, { name: rules.cleanNickName(options.name), timer });
  }

  admit(client) {
    const seat = this.pending.get(client.sessionId);
    if (!seat) return;
    clearTimeout(seat.timer);
    this.pending.delete(client.sessionId);
    const member = {
      actor: rules.freeActor(new Set([...this.members.values()].map((m) => m.actor))),
      name: seat.name,
      limit: new rules.RateLimit(Date.now()),
      dropped: 0,
      client,
    };
    this.members.set(client.sessionId, member);
    if (this.master === 0) this.master = member.actor;
    this.sendTo(client, "welcome", {
      room: this.displayName,
      actor: member.actor,
      master: this.master,
      max: this.maxClients,
      scene: this.scene,
      players: [...this.members.values()].map((m) => ({ a: m.actor, n: m.name })),
      objects: [...this.objects.values()],
    });
    this.relay("entered", { a: member.actor, n: member.name }, client);
  }

  onLeave(client) {
    const seat = this.pending.get(client.sessionId);
    if (seat) {
      clearTimeout(seat.timer);
      this.pending.delete(client.sessionId);
    }
    const member = this.members.get(client.sessionId);
    if (!member) return;
    this.members.delete(client.sessionId);
    if (member.dropped > 0) console.log(`room ${this.displayName}: player ${member.actor} left; ${member.dropped} of its messages were dropped`);
    for (const [id, o] of this.objects) {
      if (o.o === member.actor) {
        this.objects.delete(id);
        this.relay("destroyed", { i: id });
      }
    }
    this.relay("left", { a: member.actor, n: member.name });
    if (this.master === member.actor) {
      // Members are kept in joining order; actor numbers are reused and tell nothing of age.
      const oldest = this.members.values().next().value || null;
      this.master = oldest ? oldest.actor : 0;
      if (oldest) this.relay("master", { a: oldest.actor, n: oldest.name });
    }
  }

  // Room data is read here rather than by the framework, so that whatever a client sends is either
  // one well-formed message or the end of its connection, and never reaches the process's crash
  // handler. The join handshake and the leave go on to the framework.
  _onMessage(client, bytes) {
    try {
      if (bytes.length > 0 && bytes[0] === Protocol.ROOM_DATA) {
        if (!this.members.has(client.sessionId)) return;
        const values = unpackr.unpackMultiple(bytes.subarray(1));
        if (!Array.isArray(values) || values.length !== 2 || typeof values[0] !== "string") {
          return this.cutOff(client, "malformed");
        }
        return this.handle(client, values[0], values[1], bytes);
      }
      if (bytes.length > 0 && bytes[0] === Protocol.JOIN_ROOM) {
        super._onMessage(client, bytes);
        if (client.state === ClientState.JOINED) this.admit(client);
        return;
      }
      if (bytes.length > 0 && bytes[0] === Protocol.LEAVE_ROOM) return super._onMessage(client, bytes);
      this.cutOff(client, "malformed");
    } catch (e) {
      this.cutOff(client, "malformed");
    }
  }

  // `malformed`: for what the client sent (counted so). Otherwise the count is the caller's.
  cutOff(client, why, malformed = true) {
    if (client.state === ClientState.LEAVING || client.cutOff) return;
    client.cutOff = true;
    if (malformed) stats.closed.malformed++;
    console.log(`room ${this.displayName}: closing a connection for a ${malformed ? `${why} message` : why}`);
    client.leave(Protocol.WS_CLOSE_WITH_ERROR, why);
  }

  // `bytes`: the frame as received, which a pose of nothing but its own fields is passed on as.
  handle(client, type, message, bytes) {
    const member = this.members.get(client.sessionId);
    if (!member) return;
    if (!rules.isWellFormed(type, message)) return this.cutOff(client, "malformed");
    if (!member.limit.take(Date.now())) {
      member.dropped++;
      stats.dropped.rate++;
      return;
    }
    if (!this.apply(member, client, type, message, bytes)) {
      member.dropped++;
      stats.dropped.forbidden++;
      return;
    }
    stats.messagesIn++;
  }

  mayControl(member, object) {
    return object.o === 0 ? member.actor === this.master : object.o === member.actor;
  }

  apply(member, client, type, m, bytes) {
    switch (type) {
      case "spawn": {
        const owner = m.o ? 0 : member.actor;
        if (m.o && member.actor !== this.master) return false;
        if (!m.o && rules.isRoomOnlyTemplate(m.p)) return false;
        if (Math.floor(m.i / rules.IDS_PER_ACTOR) !== member.actor || m.i % rules.IDS_PER_ACTOR === 0) return false;
        if (this.objects.has(m.i)) return false;
        let same = 0;
        for (const o of this.objects.values()) if (o.o === owner) same++;
        if (same >= (owner === 0 ? rules.MAX_ROOM_OBJECTS : rules.MAX_OWNED_OBJECTS)) return false;
        const object = { i: m.i, p: m.p, o: owner, x: m.x, r: m.r };
        this.objects.set(m.i, object);
        this.relay("spawned", object);
        return true;
      }
      case "destroy": {
        const object = this.objects.get(m.i);
        if (!object || !this.mayControl(member, object)) return false;
        this.objects.delete(m.i);
        this.relay("destroyed", { i: m.i });
        return true;
      }
      case "pose": {
        const object = this.objects.get(m.i);
        if (!object || !this.mayControl(member, object)) return false;
        object.x = m.x;
        object.r = m.r;
        // The most frequent message by far: checked field by field above, one with no other
        // fields goes on as it came (the same two MessagePack values), not packed anew.
        if (bytes && Object.keys(m).length === 4) this.relayBytes(bytes, client);
        else this.relay("pose", { i: m.i, x: m.x, r: m.r, v: m.v }, client);
        return true;
      }
      case "load":
        if (member.actor !== this.master || !rules.isRoomScene(m.s)) return false;
        this.scene = m.s;
        this.relay("load", { s: m.s });
        return true;
    }
    return false;
  }

  sendTo(client, type, message) {
    this.deliver(client, getMessageBytes.raw(Protocol.ROOM_DATA, type, message));
  }

  // To every member, or every member but one; encoded once.
  relay(type, message, except) {
    let bytes = null;
    for (const member of this.members.values()) {
      if (member.client === except) continue;
      bytes = bytes || getMessageBytes.raw(Protocol.ROOM_DATA, type, message);
      this.deliver(member.client, bytes);
    }
  }

  relayBytes(bytes, except) {
    for (const member of this.members.values()) if (member.client !== except) this.deliver(member.client, bytes);
  }

  // What the socket could not write yet stays in the server: past the bound the client is cut off
  // at once (a close handshake would wait behind the same queue).
  deliver(client, bytes) {
    if (client.cutOff || client.state !== ClientState.JOINED) return;
    if (client.ref.bufferedAmount > rules.MAX_QUEUED_BYTES) {
      client.cutOff = true;
      stats.closed.slow++;
      console.log(`room ${this.displayName}: cutting off a client that does not keep up (${client.ref.bufferedAmount} bytes waiting)`);
      client.ref.terminate();
      return;
    }
    stats.messagesOut++;
    if (!client.outbox) {
      client.outbox = [];
      outboxes.push(client);
      if (outboxes.length === 1) setImmediate(flushOutboxes);
    }
    client.outbox.push(bytes);
  }
}

module.exports = { CityRoom };
