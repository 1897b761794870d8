#!/usr/bin/env node
// Load run of the room server, loopback only, bounded in count and time:
//   node tools/load.js [--rooms 100] [--clients 4] [--rate 10] [--seconds 60] [--server ws://127.0.0.1:PORT]
// Starts its own server process on a free loopback port unless --server names one. Every client
// spawns a car and sends its pose `rate` times a second, as the game does; each pose carries its
// send time (this process's clock), so every receiver measures the delay from one client to another.
// Reports the server's CPU (from /proc, as cores), the messages a second it took in and sent out,
// the pose delay p50/p99/max, and this load process's own CPU (its event loop is in the delay too).
"use strict";

const fs = require("fs");
const { startServer } = require("./spawn_server");
const { RoomClient, request } = require("./room_client");

function args() {
  const o = { rooms: 100, clients: 4, rate: 10, seconds: 60, server: "" };
  const a = process.argv.slice(2);
  for (let i = 0; i < a.length; i += 2) {
    const k = a[i].replace(/^--/, "");
    if (!(k in o) || i + 1 >= a.length) {
      console.error(`load: unknown or incomplete argument '${a[i]}'`);
      process.exit(2);
    }
    o[k] = k === "server" ? a[i + 1] : Number(a[i + 1]);
  }
  if (!(o.rooms >= 1 && o.rooms <= 200 && o.clients >= 1 && o.clients <= 4 && o.rate > 0 && o.rate <= 30 && o.seconds > 0 && o.seconds <= 600)) {
    console.error("load: at most 200 rooms of 4 clients, 30 poses a second, 600 seconds");
    process.exit(2);
  }
  return o;
}

function cpuSeconds(pid) {
  // utime and stime, fields 14 and 15 of /proc/PID/stat, in clock ticks (100 a second on Linux).
  const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function main() {
  const o = args();
  let server = null;
  let base = o.server.replace(/^ws/, "http");
  if (!base) {
    server = await startServer();
    base = server.base;
  }
  const pid = server ? server.child.pid : null;

  console.log(`load: ${o.rooms} rooms x ${o.clients} clients, ${o.rate} poses/s each, ${o.seconds} s against ${base}`);
  const clients = [];
  for (let r = 0; r < o.rooms; r++) {
    for (let c = 0; c < o.clients; c++) {
      const client = await RoomClient.join(base, "joinOrCreate", { roomName: `load-${r}`, name: `L${r}-${c}` });
      const id = client.welcome.actor * 100000 + 1;
      client.send("spawn", { i: id, p: "Online/Car_0", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });
      client.carId = id;
      clients.push(client);
    }
  }
  console.log(`load: ${clients.length} clients in their rooms`);

  let measuring = false;
  const delays = [];
  for (const c of clients) {
    c.on((f) => {
      if (f.type === "pose" && measuring) delays.push(performance.now() - f.message.x[0]);
    });
    // Keep the queue of unclaimed messages from growing: the listener above takes what matters.
    c.messages = { push() {}, findIndex() { return -1; } };
  }

  const interval = 1000 / o.rate;
  const timers = clients.map((c, k) => setTimeout(() => {
    c.timer = setInterval(() => {
      c.send("pose", { i: c.carId, x: [performance.now(), 0.5, 0], r: [0, 0, 0, 1], v: [0, 0, 12] });
    }, interval);
  }, (k * interval) / clients.length));

  // A few seconds to settle, then the measured window.
  await new Promise((r) => setTimeout(r, 3000));
  const s0 = await request(base, "GET", "/stats");
  const cpu0 = pid ? cpuSeconds(pid) : NaN;
  const self0 = process.cpuUsage();
  const t0 = performance.now();
  measuring = true;
  await new Promise((r) => setTimeout(r, o.seconds * 1000));
  measuring = false;
  const wall = (performance.now() - t0) / 1000;
  const cpu1 = pid ? cpuSeconds(pid) : NaN;
  const self1 = process.cpuUsage(self0);
  const s1 = await request(base, "GET", "/stats");

  timers.forEach(clearTimeout);
  for (const c of clients) clearInterval(c.timer);
  for (const c of clients) c.leave();

  delays.sort((a, b) => a - b);
  const result = {
    rooms: o.rooms,
    clients: clients.length,
    posesPerClientPerSecond: o.rate,
    seconds: Number(wall.toFixed(1)),
    serverCpuCores: pid ? Number(((cpu1 - cpu0) / wall).toFixed(3)) : null,
    messagesInPerSecond: Math.round((s1.messagesIn - s0.messagesIn) / wall),
    messagesOutPerSecond: Math.round((s1.messagesOut - s0.messagesOut) / wall),
    droppedInWindow: (s1.dropped.rate + s1.dropped.forbidden) - (s0.dropped.rate + s0.dropped.forbidden),
    poseDelayMs: {
      samples: delays.length,
      p50: Number(percentile(delays, 50).toFixed(2)),
      p99: Number(percentile(delays, 99).toFixed(2)),
      max: Number(delays[delays.length - 1].toFixed(2)),
    },
    loadProcessCpuCores: Number(((self1.user + self1.system) / 1e6 / wall).toFixed(3)),
  };
  console.log(JSON.stringify(result, null, 2));
  if (server) await server.stop();
  process.exit(0);
}

main().catch((e) => {
  console.error(`load: ${e.message}`);
  process.exit(1);
});
