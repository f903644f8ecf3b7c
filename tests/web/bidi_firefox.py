"""Firefox driven over WebDriver BiDi, its own remote protocol, with the few calls of Selenium's
WebDriver that the page's tests make, so that the same tests drive it. Debian has no
geckodriver; Firefox's remote agent (--remote-debugging-port) speaks BiDi over a WebSocket,
which Debian's python3-websockets connects to.

    browser = Firefox(display, prefs)
    browser.get(address); browser.execute_script("return document.title")
    ActionChains(browser)...perform()    # W3C actions become BiDi's input.performActions
    browser.get_log("browser")           # console messages and uncaught errors, as they came
    browser.quit()
"""
import asyncio
import json
import os
import re
import shutil
import subprocess
import tempfile

import websockets
from selenium.webdriver.remote.command import Command
from selenium.webdriver.remote.webelement import WebElement

ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"  # how W3C WebDriver names an element


class BidiError(Exception):
    pass


def to_local_value(value):
    """A Python value as BiDi's LocalValue."""
    if value is None:
        return {"type": "null"}
    if isinstance(value, bool):
        return {"type": "boolean", "value": value}
    if isinstance(value, (int, float)):
        return {"type": "number", "value": value}
    if isinstance(value, str):
        return {"type": "string", "value": value}
    if isinstance(value, WebElement):
        return {"sharedId": value.id}
    if isinstance(value, (list, tuple)):
        return {"type": "array", "value": [to_local_value(item) for item in value]}
    raise TypeError("no BiDi value for %r" % (value,))


class FirefoxElement(WebElement):
    """An element found in the page, by its BiDi shared id."""

    def get_attribute(self, name):
        # As Selenium's: the property where there is one, else the attribute.
        return self.parent.execute_script(
            "const [e, n] = arguments, v = e[n];"
            "return v === undefined || v === null || typeof v === 'object' ? e.getAttribute(n) : String(v)",
            self, name)

    @property
    def text(self):
        return self.parent.execute_script("return arguments[0].innerText", self)


class SwitchTo:
    """Scripts run in an iframe's document, or in the top one again, as Selenium's switch_to."""

    def __init__(self, browser):
        self.browser = browser

    def frame(self, element):
        window = self.browser.execute_script("return arguments[0].contentWindow", element)
        self.browser.context = window["value"]["context"]

    def default_content(self):
        self.browser.context = self.browser.top


class Firefox:
    def __init__(self, display, prefs=None, width=1000, height=800):
        """A new Firefox on this X display, in a profile of its own with these preferences."""
        self.profile = profile = tempfile.mkdtemp(prefix="tezmo-firefox-")
        with open(os.path.join(profile, "user.js"), "w") as file:
            for name, value in (prefs or {}).items():
                file.write("user_pref(%s, %s);\n" % (json.dumps(name), json.dumps(value)))
        self.loop = asyncio.new_event_loop()
        asyncio.set_event_loop(self.loop)  # websockets looks the loop up for itself
        self.events, self.next_id, self.log = [], 0, []
        binary = shutil.which("firefox-esr") or shutil.which("firefox")
        environment = dict(os.environ, DISPLAY=display, MOZ_CRASHREPORTER_DISABLE="1")
        self.process = subprocess.Popen(
            [binary, "--remote-debugging-port=0", "--profile", profile, "--no-remote", "--new-instance",
             "--width", str(width), "--height", str(height), "about:blank"],
            env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        address = None
        for line in self.process.stderr:
            found = re.search(r"WebDriver BiDi listening on (ws://\S+)", line.decode(errors="replace"))
            if found:
                address = found.group(1)
                break
        if not address:
            raise BidiError("Firefox did not start its remote agent")
        # The rest of Firefox's messages are its own; they go nowhere.
        self.drain = subprocess.Popen(["cat"], stdin=self.process.stderr, stdout=subprocess.DEVNULL)
        self.socket = self.run(websockets.connect(address + "/session", max_size=None))
        self.capabilities = self.command("session.new", capabilities={})["capabilities"]
        self.top = self.context = self.command("browsingContext.getTree")["contexts"][0]["context"]
        self.command("session.subscribe", events=["log.entryAdded"])

    def run(self, coroutine):
        return self.loop.run_until_complete(coroutine)

    def command(self, method, **params):
        self.next_id += 1
        self.run(self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params})))
        while True:
            message = json.loads(self.run(self.socket.recv()))
            if message.get("id") == self.next_id:
                if message.get("type") == "error":
                    raise BidiError("%s: %s: %s" % (method, message.get("error"), message.get("message")))
                return message["result"]
            if message.get("method") == "log.entryAdded":
                self.log.append(message["params"])

    # ---- What the tests call, as Selenium's WebDriver has it -------------------------------

    def get(self, address):
        self.command("browsingContext.navigate", context=self.context, url=address, wait="complete")

    def refresh(self):
        self.command("browsingContext.reload", context=self.context, wait="complete")

    @property
    def title(self):
        return self.execute_script("return document.title")

    def execute_script(self, script, *arguments):
        result = self.command("script.callFunction", functionDeclaration="function() {\n%s\n}" % script,
                              arguments=[to_local_value(argument) for argument in arguments],
                              target={"context": self.context}, awaitPromise=True)
        if result["type"] == "exception":
            raise BidiError(result["exceptionDetails"]["text"])
        return self.from_remote_value(result["result"])

    def from_remote_value(self, value):
        kind = value["type"]
        if kind in ("undefined", "null"):
            return None
        if kind in ("number", "string", "boolean"):
            return value["value"]
        if kind in ("array", "nodelist", "htmlcollection"):
            return [self.from_remote_value(item) for item in value.get("value", [])]
        if kind == "node":
            return FirefoxElement(self, value["sharedId"])
        if kind == "object":
            return {key if isinstance(key, str) else self.from_remote_value(key): self.from_remote_value(item)
                    for key, item in value.get("value", [])}
        return value

    def find_element(self, by, value):
        found = self.find_elements(by, value)
        if not found:
            raise BidiError("no element %s %s" % (by, value))
        return found[0]

    def find_elements(self, by, value):
        selector = "#" + value if by == "id" else value
        return self.execute_script("return [...document.querySelectorAll(arguments[0])]", selector)

    @property
    def switch_to(self):
        return SwitchTo(self)

    def execute(self, command, parameters=None):
        """Selenium's ActionChains and ActionBuilder send their W3C actions here."""
        if command != Command.W3C_ACTIONS:
            raise BidiError("no BiDi form of " + command)
        actions = json.loads(json.dumps(parameters["actions"]))
        for source in actions:
            for action in source["actions"]:
                origin = action.get("origin")
                if isinstance(origin, dict) and ELEMENT_KEY in origin:
                    action["origin"] = {"type": "element", "element": {"sharedId": origin[ELEMENT_KEY]}}
        self.command("input.performActions", context=self.context, actions=actions)
        return {"value": None}

    def get_log(self, kind):
        """What reached the console since last asked, Chromium's way: one message each."""
        assert kind == "browser"
        # A round trip first: the entries Firefox sent before its answer are read on the way.
        self.command("script.evaluate", expression="0", target={"context": self.context}, awaitPromise=False)
        entries, self.log = self.log, []
        return [{"message": entry.get("text") or "", "level": entry.get("level"), "type": entry.get("type")}
                for entry in entries]

    def set_view(self, width, height, ratio=1):
        self.command("browsingContext.setViewport", context=self.context,
                     viewport={"width": width, "height": height}, devicePixelRatio=ratio)

    def quit(self):
        if self.loop.is_closed():  # quit before: once is enough, as with Selenium's own drivers
            return
        try:
            self.command("browser.close")
        except (BidiError, websockets.exceptions.ConnectionClosed):
            pass
        try:
            self.run(self.socket.close())
        except websockets.exceptions.WebSocketException:
            pass
        try:
            self.process.wait(timeout=20)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        self.drain.wait()
        self.process.stderr.close()
        self.loop.close()
        shutil.rmtree(self.profile, ignore_errors=True)
