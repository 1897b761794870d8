#!/usr/bin/env node
// Load run of the room server, loopback only, bounded in count and time:
//   node tools/load.js [--rooms 100] [--clients 4] [--rate 10] [--seconds 60] [--procs 4]
//                      [--server ws://127.0.0.1:PORT[,ws://...]] [--redis redis://HOST:PORT --server-procs 2]
//                      [--cross 0|1] [--churn SECONDS] [--sample SECONDS]
// Starts its own server process(es) on free loopback ports unless --server names them; with
// --redis and --server-procs N, N processes share one Redis. The clients run in --procs worker
// processes, as separate devices would. Room r lives on server r mod N; with --cross 1 each
// member asks server (member mod N) instead, so members of one room come through different
// processes. Every client spawns a car and sends its pose `rate` times a second; each pose carries
// its send time on the machine's monotonic clock, so a receiver in another process measures the
// delay. With --churn S every client leaves and joins again every S seconds (staggered), and the
// server's memory is sampled every --sample seconds. Reports the servers' CPU (as cores), memory,
// messages a second, pose delay p50/p99/max and the workers' own CPU.
"use strict";

const fs = require("fs");
const { fork } = require("child_process");
const { startServer } = require("./spawn_server");
const { RoomClient, request } = require("./room_client");

const now = () => Number(process.hrtime.bigint()) / 1e6;  // ms, CLOCK_MONOTONIC: the same in every process
const BUCKET_MS = 0.05;
const BUCKETS = 40000;  // up to 2 s; later ones go in the last

function args(argv) {
  const o = { rooms: 100, clients: 4, rate: 10, seconds: 60, procs: 4, server: "", redis: "", "server-procs": 1, cross: 0, churn: 0, sample: 30 };
  for (let i = 0; i < argv.length; i += 2) {
    const k = argv[i].replace(/^--/, "");
    if (!(k in o) || i + 1 >= argv.length) {
      console.error(`load: unknown or incomplete argument '${argv[i]}'`);
      process.exit(2);
    }
    o[k] = k === "server" || k === "redis" ? argv[i + 1] : Number(argv[i + 1]);
  }
  const ok = o.rooms >= 1 && o.rooms <= 2000 && o.clients >= 1 && o.clients <= 4 && o.rate > 0 && o.rate <= 30 &&
    o.seconds > 0 && o.seconds <= 900 && o.procs >= 1 && o.procs <= 16 && o["server-procs"] >= 1 && o["server-procs"] <= 4 &&
    o.churn >= 0 && o.sample >= 1;
  if (!ok) {
    console.error("load: at most 2000 rooms of 4 clients, 30 poses a second, 900 seconds, 16 worker and 4 server processes");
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

function rssMb(pid) {
  const m = fs.readFileSync(`/proc/${pid}/status`, "utf8").match(/VmRSS:\s+(\d+) kB/);
  return m ? Math.round(Number(m[1]) / 102.4) / 10 : NaN;
}

function percentile(hist, total, p) {
  const want = Math.ceil((p / 100) * total);
  let seen = 0;
  for (let b = 0; b < hist.length; b++) {
    seen += hist[b];
    if (seen >= want) return Number(((b + 1) * BUCKET_MS).toFixed(2));
  }
  return NaN;
}

// --- a worker: its share of the clients -------------------------------------------------------

async function worker() {
  // A load run that ended (or failed) takes its clients with it.
  process.on("disconnect", () => process.exit(0));
  const job = await new Promise((r) => process.once("message", r));
  const { bases, rooms, clients: perRoom, rate, cross, churn } = job;
  const hist = new Uint32Array(BUCKETS);
  let samples = 0, max = 0, joinMs = 0, joins = 0, failures = 0;
  let measuring = false;
  const interval = 1000 / rate;
  const members = [];

  const enter = async (m) => {
    const t0 = now();
    const base = bases[(cross ? m.c : m.r) % bases.length];
    const c = await RoomClient.join(base, "joinOrCreate", { roomName: `load-${m.r}`, name: `L${m.r}-${m.c}` });
    joinMs += now() - t0;
    joins++;
    c.messages = { push() {}, findIndex() { return -1; }, splice() { return []; } };
    c.on((f) => {
      if (f.type !== "pose" || !measuring) return;
      const d = now() - f.message.x[0];
      hist[Math.min(BUCKETS - 1, Math.max(0, Math.floor(d / BUCKET_MS)))]++;
      samples++;
      if (d > max) max = d;
    });
    c.carId = c.welcome.actor * 100000 + 1;
    c.send("spawn", { i: c.carId, p: "Online/Car_0", o: false, x: [0, 0, 0], r: [0, 0, 0, 1] });
    m.client = c;
  };

  for (const r of rooms) for (let c = 0; c < perRoom; c++) members.push({ r, c, client: null });
  for (const m of members) await enter(m).catch(() => failures++);
  process.send({ type: "ready", joined: members.filter((m) => m.client).length, joinMs, joins });

  const timers = [];
  members.forEach((m, k) => {
    timers.push(setTimeout(() => {
      timers.push(setInterval(() => {
        if (m.client && !m.client.closed) m.client.send("pose", { i: m.client.carId, x: [now(), 0.5, 0], r: [0, 0, 0, 1], v: [0, 0, 12] });
      }, interval));
      if (churn > 0) {
        timers.push(setInterval(async () => {
          const old = m.client;
          m.client = null;
          if (old) await old.leaveAndWait().catch(() => {});
          await enter(m).catch(() => failures++);
        }, churn * 1000));
      }
    }, (k * Math.max(interval, churn * 1000)) / members.length));
  });

  process.on("message", (msg) => {
    if (msg.type === "measure") {
      measuring = true;
      hist.fill(0);
      samples = 0;
      max = 0;
      joinMs = 0;
      joins = 0;
      this_cpu = process.cpuUsage();
    } else if (msg.type === "stop") {
      measuring = false;
      const cpu = process.cpuUsage(this_cpu);
      for (const t of timers) clearInterval(t);
      for (const m of members) if (m.client) m.client.leave();
      process.send({ type: "result", hist: Array.from(hist), samples, max, joinMs, joins, failures, cpu: (cpu.user + cpu.system) / 1e6 });
      setTimeout(() => process.exit(0), 500);
    }
  });
  let this_cpu = process.cpuUsage();
}

// --- the parent ---------------------------------------------------------------------------------

async function main() {
  const o = args(process.argv.slice(2));
  const servers = [];
  let redis = null;
  let bases = o.server ? o.server.split(",").map((u) => u.replace(/^ws/, "http")) : [];
  if (!bases.length) {
    const n = o["server-procs"];
    if (n > 1 && !o.redis) {
      console.error("load: several server processes share their rooms through --redis");
      process.exit(2);
    }
    for (let k = 0; k < n; k++) {
      // With Redis each process sends clients to its own address: a fixed port.
      const extra = o.redis ? ["--redis", o.redis] : [];
      const s = await startServer(o.redis ? [...extra, "--port", String(await freePort())] : extra);
      servers.push(s);
    }
    bases = servers.map((s) => s.base);
  }
  const pids = servers.map((s) => s.child.pid);
  console.log(`load: ${o.rooms} rooms x ${o.clients} clients, ${o.rate} poses/s each, ${o.seconds} s, clients in ${o.procs} processes, against ${bases.join(", ")}${o.cross ? " (members through different processes)" : ""}${o.churn ? `, each client leaving and joining again every ${o.churn} s` : ""}`);

  const t0 = now();
  const workers = [];
  const ready = [];
  // One worker joins its clients after the other: the matchmaking holds back requests that come
  // at once for one room type (up to half a second each), which would make the setup, not the
  // run, the long part.
  for (let w = 0; w < o.procs; w++) {
    const rooms = [];
    for (let r = w; r < o.rooms; r += o.procs) rooms.push(r);
    const child = fork(__filename, ["--worker"], { stdio: ["ignore", "inherit", "inherit", "ipc"] });
    child.send({ bases, rooms, clients: o.clients, rate: o.rate, cross: o.cross, churn: o.churn });
    workers.push(child);
    ready.push(await new Promise((r) => child.once("message", r)));
  }
  const joined = ready.reduce((n, m) => n + m.joined, 0);
  const setupJoins = ready.reduce((n, m) => n + m.joins, 0);
  const setupJoinMs = ready.reduce((n, m) => n + m.joinMs, 0);
  console.log(`load: ${joined} clients in their rooms after ${((now() - t0) / 1000).toFixed(1)} s`);

  await new Promise((r) => setTimeout(r, 3000));
  const s0 = await Promise.all(bases.map((b) => request(b, "GET", "/stats")));
  const cpu0 = pids.map(cpuSeconds);
  const memory = [];
  const sample = () => memory.push({ s: Math.round((now() - tm) / 1000), mb: pids.map(rssMb) });
  const tm = now();
  for (const w of workers) w.send({ type: "measure" });
  if (pids.length) sample();
  const sampler = setInterval(() => pids.length && sample(), o.sample * 1000);
  await new Promise((r) => setTimeout(r, o.seconds * 1000));
  clearInterval(sampler);
  if (pids.length) sample();
  const wall = (now() - tm) / 1000;
  const cpu1 = pids.map(cpuSeconds);
  const s1 = await Promise.all(bases.map((b) => request(b, "GET", "/stats")));
  const results = await Promise.all(workers.map((w) => {
    const p = new Promise((r) => w.on("message", (m) => m.type === "result" && r(m)));
    w.send({ type: "stop" });
    return p;
  }));

  const hist = new Array(BUCKETS).fill(0);
  let samples = 0, max = 0, joinMs = 0, joins = 0, failures = 0, workerCpu = 0;
  for (const r of results) {
    r.hist.forEach((n, b) => (hist[b] += n));
    samples += r.samples;
    max = Math.max(max, r.max);
    joinMs += r.joinMs;
    joins += r.joins;
    failures += r.failures;
    workerCpu += r.cpu;
  }
  const sum = (list, f) => list.reduce((n, x) => n + f(x), 0);
  const result = {
    rooms: o.rooms,
    clients: joined,
    posesPerClientPerSecond: o.rate,
    clientProcesses: o.procs,
    serverProcesses: bases.length,
    seconds: Number(wall.toFixed(1)),
    serverCpuCores: pids.length ? pids.map((p, k) => Number(((cpu1[k] - cpu0[k]) / wall).toFixed(3))) : null,
    messagesInPerSecond: Math.round((sum(s1, (s) => s.messagesIn) - sum(s0, (s) => s.messagesIn)) / wall),
    messagesOutPerSecond: Math.round((sum(s1, (s) => s.messagesOut) - sum(s0, (s) => s.messagesOut)) / wall),
    droppedInWindow: sum(s1, (s) => s.dropped.rate + s.dropped.forbidden) - sum(s0, (s) => s.dropped.rate + s.dropped.forbidden),
    cutOffInWindow: sum(s1, (s) => s.closed.slow + s.closed.unconfirmed + s.closed.malformed) - sum(s0, (s) => s.closed.slow + s.closed.unconfirmed + s.closed.malformed),
    poseDelayMs: { samples, p50: percentile(hist, samples, 50), p99: percentile(hist, samples, 99), max: Number(max.toFixed(2)) },
    // One at a time while setting up: what a join costs without others at the same moment.
    setupJoinMsMean: setupJoins ? Number((setupJoinMs / setupJoins).toFixed(2)) : null,
    joinsInWindow: joins,
    joinMsMean: joins ? Number((joinMs / joins).toFixed(2)) : null,
    joinFailures: failures,
    serverMemoryMb: memory,
    clientProcessCpuCores: Number((workerCpu / wall).toFixed(3)),
  };
  console.log(JSON.stringify(result, null, 2));
  for (const s of servers) await s.stop();
  process.exit(0);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = require("net").createServer();
    srv.listen(0, "127.0.0.1", () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on("error", reject);
  });
}

if (process.argv[2] === "--worker") {
  worker().catch((e) => {
    console.error(`load worker: ${e.message}`);
    process.exit(1);
  });
} else {
  main().catch((e) => {
    console.error(`load: ${e.message}`);
    process.exit(1);
  });
}
