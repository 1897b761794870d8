// Starts a room server process on a free loopback port and resolves once it listens.
"use strict";

const { spawn } = require("child_process");
const path = require("path");

function startServer(args = [], { timeoutMs = 15000 } = {}) {
  const child = spawn(process.execPath, [path.join(__dirname, "..", "index.js"), "--port", "0", ...args], {
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      child.kill("SIGKILL");
      reject(new Error(`the room server did not start: ${output}`));
    }, timeoutMs);
    const onData = (d) => {
      output += d.toString();
      const m = output.match(/listening on ws:\/\/([^\s]+)/);
      if (m) {
        clearTimeout(timer);
        resolve({
          child,
          base: `http://${m[1]}`,
          output: () => output,
          stop: () => new Promise((r) => {
            if (child.exitCode !== null) return r(child.exitCode);
            child.once("exit", (code) => r(code));
            child.kill("SIGTERM");
          }),
        });
      }
    };
    child.stdout.on("data", onData);
    child.stderr.on("data", (d) => (output += d.toString()));
    child.on("exit", (code) => {
      clearTimeout(timer);
      reject(new Error(`the room server exited with ${code}: ${output}`));
    });
  });
}

module.exports = { startServer };
