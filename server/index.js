#!/usr/bin/env node
// citydrive's room server: node index.js [--port N] [--host ADDR] [--redis URL] [--public-address HOST:PORT]
// Port 2567 by default, on 127.0.0.1 unless --host says otherwise. With --redis, rooms are kept in
// Redis and seats reserved across every process that shares it, so a client that asks one process
// can join a room that lives on another (its WebSocket then goes to that process's public address).
// Stops cleanly on SIGTERM and SIGINT.
"use strict";

const http = require("http");
const { Server, matchMaker } = require("@colyseus/core");
const { WebSocketTransport } = require("@colyseus/ws-transport");
const { CityRoom } = require("./city_room");
const rules = require("./rules");
const { stats } = require("./stats");

function usage(message) {
  if (message) console.error(`room server: ${message}`);
  console.error("usage: node index.js [--port N] [--host ADDR] [--redis URL] [--public-address HOST:PORT]");
  process.exit(2);
}

function parseArgs(argv) {
  const o = { port: 2567, host: "127.0.0.1", redis: "", publicAddress: "" };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    const value = () => {
      if (i + 1 >= argv.length) usage(`${a} needs a value`);
      return argv[++i];
    };
    if (a === "--port") {
      const p = Number(value());
      if (!Number.isInteger(p) || p < 0 || p > 65535) usage("--port must be 0 to 65535");
      o.port = p;
    } else if (a === "--host") o.host = value();
    else if (a === "--redis") o.redis = value();
    else if (a === "--public-address") o.publicAddress = value();
    else if (a === "--help" || a === "-h") usage();
    else usage(`unknown argument '${a}'`);
  }
  return o;
}

// The matchmaking reads a JSON body of join options: a few hundred bytes. A longer one is refused
// before the framework buffers it.
const MAX_REQUEST_BODY = 16 * 1024;

function limitRequestBodies(httpServer) {
  const handlers = httpServer.listeners("request");
  httpServer.removeAllListeners("request");
  httpServer.on("request", (req, res) => {
    const refuse = () => {
      if (!res.headersSent) {
        res.writeHead(413, { Connection: "close" });
        res.end();
      }
      req.destroy();
    };
    if (Number(req.headers["content-length"] || 0) > MAX_REQUEST_BODY) return refuse();
    let received = 0;
    req.on("data", (chunk) => {
      received += chunk.length;
      if (received > MAX_REQUEST_BODY) refuse();
    });
    for (const h of handlers) h.call(httpServer, req, res);
  });
}

// Lines about client sockets, at most `perSecond` a second; the rest are counted and told in the
// next line that goes out.
class RateLimitedLog {
  constructor(perSecond = 5) {
    this.perSecond = perSecond;
    this.second = 0;
    this.written = 0;
    this.held = 0;
  }
  log(what) {
    const second = Math.floor(Date.now() / 1000);
    if (second !== this.second) {
      this.second = second;
      this.written = 0;
    }
    if (this.written >= this.perSecond) {
      this.held++;
      return;
    }
    this.written++;
    const more = this.held > 0 ? ` (and ${this.held} more before)` : "";
    this.held = 0;
    console.log(`room server: closed a connection for ${what}${more}`);
  }
}
const socketErrors = new RateLimitedLog();

async function main() {
  const o = parseArgs(process.argv.slice(2));
  if (o.redis && o.port === 0 && !o.publicAddress) usage("--redis needs a fixed --port (or --public-address): other processes send clients there");
  const httpServer = http.createServer((req, res) => {
    if (req.method === "GET" && req.url === "/lobby") {
      // The lobby's counters: every room of every process on the same Redis, full and private
      // ones too (the listing of /matchmake shows only the rooms one can join).
      matchMaker.query({ name: "city" }).then(
        (rooms) => {
          res.writeHead(200, { "Content-Type": "application/json" });
          res.end(JSON.stringify({ rooms: rooms.length, players: rooms.reduce((n, r) => n + (r.clients || 0), 0) }));
        },
        () => {
          res.writeHead(503);
          res.end();
        });
      return;
    }
    if (req.method === "GET" && req.url === "/stats") {
      res.writeHead(200, { "Content-Type": "application/json" });
      res.end(JSON.stringify({ ...stats, processId: matchMaker.processId, rooms: matchMaker.stats.local.roomCount, clients: matchMaker.stats.local.ccu }));
      return;
    }
    res.writeHead(404);
    res.end();
  });
  const transport = new WebSocketTransport({ server: httpServer, maxPayload: rules.MAX_FRAME_BYTES });
  transport.wss.on("connection", (ws) => {
    // The transport logs each socket error with its stack; a client can cause them at will, so
    // each is one line here, and at most a few a second.
    ws.removeAllListeners("error");
    ws.on("error", (err) => {
      const oversized = err && err.code === "WS_ERR_UNSUPPORTED_MESSAGE_LENGTH";
      if (oversized) stats.closed.oversized++;
      socketErrors.log(oversized ? `a frame over ${rules.MAX_FRAME_BYTES} bytes` : String(err && err.message));
    });
  });

  const options = { transport, greet: false };
  if (o.redis) {
    const { RedisPresence } = require("@colyseus/redis-presence");
    const { RedisDriver } = require("@colyseus/redis-driver");
    options.presence = new RedisPresence(o.redis);
    options.driver = new RedisDriver(o.redis);
    // Clients of another process reach this one's rooms here.
    options.publicAddress = o.publicAddress || `${o.host}:${o.port}`;
    // The process that was asked keeps the room it creates.
    options.selectProcessIdToCreateRoom = async () => matchMaker.processId;
  } else if (o.publicAddress) {
    options.publicAddress = o.publicAddress;
  }
  const gameServer = new Server(options);
  const handler = gameServer.define("city", CityRoom).filterBy(["roomName"]);
  // Rooms are matched by the name they show: "  Lobby\u0007 " finds "Lobby".
  handler.getFilterOptions = (options) =>
    Object.hasOwn(options, "roomName") ? { roomName: rules.cleanRoomName(options.roomName) } : {};
  limitRequestBodies(httpServer);
  gameServer.onShutdown(() => console.log("room server: stopped"));

  await gameServer.listen(o.port, o.host);
  const address = httpServer.address();
  // Tests and scripts wait for this line; with --port 0 it carries the port the system gave.
  console.log(`room server: listening on ws://${o.host}:${address.port}${o.redis ? ` (redis ${o.redis})` : ""}`);
}

main().catch((e) => {
  console.error(`room server: ${e && e.message ? e.message : e}`);
  process.exit(1);
});
