#!/usr/bin/env python3
"""Plays whole lite games through the load balancer as the game's client does, while the cluster behind
it is broken on a timetable, then checks that nothing was lost.

Each player signs a device in (the game service, then the sign-in exchange), plays games to their end
(a move, one of the offered variants, now and then a purchase) and starts a new character after each;
after every answer its cloud save node is written. A request that fails (no connection, 502, 503, 504)
is sent again, the same, after a short pause, as the client does; any 400 would end the character and
fails the run. At the end every player's row must be the state last answered to him, and every save node
the save he last wrote.

  play_through_balancer.py URL --players N --seconds S [--at SECONDS COMMAND]... [--seed N]

The players play for S seconds and then on until each has played a turn after the last break. The API
token comes from MORVANE_API_TOKEN. Prints a JSON summary; exit status 1 on any loss.
"""

import argparse
import http.client
import json
import os
import random
import subprocess
import sys
import threading
import time
import urllib.parse

RETRIED = {502, 503, 504}


class Lost(Exception):
    pass


class Player(threading.Thread):
    def __init__(self, number, url, token, seed, stop, tally):
        super().__init__(daemon=True)
        self.number = number
        self.address = urllib.parse.urlsplit(url)
        self.token = token
        self.random = random.Random(seed * 1000 + number)
        self.stop = stop
        self.tally = tally
        self.connection = None
        self.key = ""
        self.state = None
        self.answered = None  # the state the server last answered with
        self.id_token = ""
        self.user = ""
        self.saved = None  # the save node last written
        self.turns = 0
        self.games = 0
        self.last_turn_at = 0.0
        self.failure = None

    def count(self, what):
        with self.tally["lock"]:
            self.tally[what] = self.tally.get(what, 0) + 1

    def call(self, method, path, body=None, headers=None):
        wanted = {"Authorization": self.token}
        if self.key:
            wanted["X-Player-Key"] = self.key
        if body is not None:
            wanted["Content-Type"] = "application/json"
        wanted.update(headers or {})
        data = json.dumps(body, ensure_ascii=False).encode() if isinstance(body, (dict, list)) else body
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                if self.connection is None:
                    self.connection = http.client.HTTPConnection(self.address.hostname, self.address.port, timeout=20)
                self.connection.request(method, path, body=data, headers=wanted)
                response = self.connection.getresponse()
                payload = response.read()
            except (OSError, http.client.HTTPException):
                self.count("connection_failures")
                self.connection = None
                time.sleep(0.1)
                continue
            if response.status in RETRIED:
                self.count(f"status_{response.status}")
                time.sleep(0.2)
                continue
            return response.status, payload, response
        raise Lost(f"{method} {path} got no answer within a minute")

    def expect(self, status, payload, what):
        if status != 200:
            raise Lost(f"{what}: {status} {payload[:200]!r}")
        return json.loads(payload)

    def sign_in(self):
        device = f"cluster-device-{self.number:04d}-{self.random.getrandbits(32):08x}"
        status, payload, _ = self.call("POST", "/cloud/games/games/v1/signin", {"deviceId": device})
        code = self.expect(status, payload, "device sign-in")["serverAuthCode"]
        status, payload, _ = self.call("POST", "/cloud/auth/v1/accounts:signInWithServerAuthCode",
                                       {"serverAuthCode": code})
        session = self.expect(status, payload, "sign-in exchange")
        self.id_token, self.user = session["idToken"], session["localId"]

    def take(self, state):
        self.state = state
        self.answered = state

    def write_save(self):
        save = {"data": f"{self.state['id']}:{self.state['step']}:{self.turns}"}
        node = f"/cloud/db/Saves/{self.user}.json?auth={urllib.parse.quote(self.id_token)}"
        status, payload, _ = self.call("PUT", node, save)
        self.expect(status, payload, "save node")
        self.saved = save

    def create(self):
        status, payload, response = self.call("GET", "/players/createstate?crimeCategory=lite")
        self.key = response.getheader("X-Player-Key") or ""
        if not self.key:
            raise Lost("a new player came without his key")
        self.take(self.expect(status, payload, "create")["data"])

    def turn(self):
        status, payload, _ = self.call("POST", "/players/move", self.state)
        moved = self.expect(status, payload, "move")["data"]
        self.take(moved["state"])
        variant = self.random.choice(moved["event"]["variants"])
        boost = "?useKarma=true" if self.random.random() < 0.2 else ""
        status, payload, _ = self.call("POST", f"/players/select_variant/{variant['id']}{boost}", self.state)
        self.take(self.expect(status, payload, "select")["data"]["state"])
        self.turns += 1
        self.last_turn_at = time.monotonic()
        self.count("turns")

    def buy(self):
        offered = [item for item in self.state.get("shop") or [] if item["priceInStore"] <= self.state["money"]]
        if not offered:
            return
        item = self.random.choice(offered)
        status, payload, _ = self.call("GET", f"/players/{self.state['id']}/buy/{item['id']}")
        if status == 200:
            self.take(json.loads(payload)["data"])
            self.count("purchases")
            return
        if status not in (404, 409):
            raise Lost(f"buy: {status} {payload[:200]!r}")
        # Refused (perhaps a first try went through before its answer was lost): the row says what is so.
        status, payload, _ = self.call("GET", f"/players/{self.state['id']}/state")
        self.take(self.expect(status, payload, "state")["data"])

    def run(self):
        try:
            self.sign_in()
            self.create()
            while not self.stop.is_set():
                if self.state["status"] != "alive":
                    status, payload, _ = self.call("POST", "/players/resetstate?crimeCategory=lite", self.state)
                    self.take(self.expect(status, payload, "reset")["data"])
                    self.games += 1
                    self.count("games")
                    continue
                self.turn()
                if self.random.random() < 0.1:
                    self.buy()
                self.write_save()
        except Exception as error:  # noqa: BLE001 - any fault of a player fails the run, with its text
            self.failure = f"player {self.number}: {error}"

    def check(self):
        """What the cluster holds for this player, against what it answered."""
        faults = []
        status, payload, _ = self.call("GET", f"/players/{self.state['id']}/state")
        stored = json.loads(payload)["data"] if status == 200 else None
        if stored != self.answered:
            faults.append(f"player {self.number}: the row is not the state last answered "
                          f"(step {stored and stored.get('step')} against {self.answered['step']})")
        node = f"/cloud/db/Saves/{self.user}.json?auth={urllib.parse.quote(self.id_token)}"
        status, payload, _ = self.call("GET", node)
        if status != 200 or json.loads(payload) != self.saved:
            faults.append(f"player {self.number}: the save node is not the save last written ({payload[:80]!r})")
        return faults


def run_events(events, started, log):
    for at, command in sorted(events):
        time.sleep(max(0.0, started + at - time.monotonic()))
        begun = time.monotonic() - started
        done = subprocess.run(command, shell=True, capture_output=True, text=True)
        log.append({"at": round(begun, 2), "took": round(time.monotonic() - started - begun, 2),
                    "command": command, "status": done.returncode, "output": (done.stdout + done.stderr)[-300:]})


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("url")
    parser.add_argument("--players", type=int, default=6)
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--at", nargs=2, action="append", default=[], metavar=("SECONDS", "COMMAND"))
    options = parser.parse_args()
    token = os.environ.get("MORVANE_API_TOKEN", "")

    stop = threading.Event()
    tally = {"lock": threading.Lock()}
    players = [Player(n, options.url, token, options.seed, stop, tally) for n in range(options.players)]
    started = time.monotonic()
    for player in players:
        player.start()
    events = [(float(at), command) for at, command in options.at]
    event_log = []
    chaos = threading.Thread(target=run_events, args=(events, started, event_log), daemon=True)
    chaos.start()
    time.sleep(options.seconds)
    chaos.join()
    last_event_end = max((e["at"] + e["took"] for e in event_log), default=0.0)
    # However long the breaks took on a slow machine, the players go on until each has played a turn
    # after the last one (or has failed), within a generous while.
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and any(
            p.is_alive() and p.last_turn_at - started < last_event_end for p in players):
        time.sleep(0.1)
    stop.set()
    for player in players:
        player.join(timeout=90)

    faults = [p.failure for p in players if p.failure]
    faults += [f"player {p.number} did not stop" for p in players if p.is_alive()]
    faults += [f"event \"{e['command']}\" failed: {e['output']}" for e in event_log if e["status"] != 0]
    if not faults:
        for player in players:
            faults += player.check()
            # Each player went on after the last break: the cluster came back for all of them.
            if player.last_turn_at - started < last_event_end:
                faults.append(f"player {player.number} played no turn after the last event")

    summary = {key: value for key, value in tally.items() if key != "lock"}
    summary.update({"players": len(players), "events": event_log, "faults": faults,
                    "seconds": round(time.monotonic() - started, 1)})
    print(json.dumps(summary, indent=1))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
