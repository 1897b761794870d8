// Counters of one server process, served as JSON on GET /stats.
"use strict";

const stats = {
  startedAt: Date.now(),
  messagesIn: 0,     // room messages accepted from clients
  messagesOut: 0,    // room messages sent to clients (a relay to three counts three)
  dropped: { rate: 0, forbidden: 0 },  // well-formed messages refused
  // Connections cut: for what they sent, for a join never confirmed, for not keeping up.
  closed: { malformed: 0, oversized: 0, unconfirmed: 0, slow: 0 },
};

module.exports = { stats };
