"""What every browser test of the page shares: where the page and the native
tool are, a local server for a folder of the page's files and test quests,
one headless Chromium, and the native tool's transcripts for reference.

Paths come from the environment (ctest sets them, see CMakeLists.txt):
ROZEZ_WEB_PAGE the built page folder, ROZEZ_REFERENCE_TOOL the native
rozez-quest, ROZEZ_WEB_OUT the folder for screenshots and scratch files.
"""
import functools
import http.server
import json
import os
import shutil
import subprocess
import threading
import urllib.parse
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

SOURCE = Path(__file__).resolve().parents[2]
PAGE = Path(os.environ.get("ROZEZ_WEB_PAGE", SOURCE / "build/web/page"))
TOOL = Path(os.environ.get("ROZEZ_REFERENCE_TOOL", SOURCE / "build/release/bin/rozez-quest"))
OUT = Path(os.environ.get("ROZEZ_WEB_OUT", SOURCE / "build/web/web-tests"))

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"


def scratch(name):
    """An empty folder of the output folder (kept after the run, to look at)."""
    folder = OUT / name
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    return folder


class Site:
    """The page's files and any test files, in one folder served on
    127.0.0.1 at a port of its own: the page opens a quest beside it."""

    def __init__(self, name):
        if not (PAGE / "index.html").is_file():
            raise FileNotFoundError("no page in %s: build the web preset first" % PAGE)
        self.folder = scratch(name)
        for item in PAGE.iterdir():
            if item.is_file():
                shutil.copy2(item, self.folder / item.name)
        handler = functools.partial(QuietHandler, directory=str(self.folder))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.origin = "http://127.0.0.1:%d" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def add(self, name, source):
        """Puts a file beside the page: a path to copy, or bytes."""
        target = self.folder / name
        if isinstance(source, (bytes, bytearray)):
            target.write_bytes(source)
        else:
            shutil.copyfile(source, target)
        return target

    def url(self, **params):
        """The page's address with the given URL parameters (None left out)."""
        query = {k: v for k, v in params.items() if v is not None}
        address = self.origin + "/index.html"
        return address + ("?" + urllib.parse.urlencode(query) if query else "")

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".js": "text/javascript",
        ".mjs": "text/javascript",
        ".qm": "application/octet-stream",
    }

    def end_headers(self):
        # Every load is a fresh one: the tests swap files between cases.
        self.send_header("Cache-Control", "no-store")
        super().end_headers()

    def log_message(self, *args):
        pass


def start_browser(name="browser", width=1280, height=800):
    """Headless Chromium through the installed driver, with its profile in
    the output folder (not /tmp) and downloads going to OUT/NAME-downloads."""
    profile = scratch(name + "-profile")
    downloads = scratch(name + "-downloads")
    options = webdriver.ChromeOptions()
    options.binary_location = CHROMIUM
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--disable-gpu", "--no-first-run", "--disable-extensions",
                     "--user-data-dir=" + str(profile), "--window-size=%d,%d" % (width, height),
                     "--lang=ru"):
        options.add_argument(argument)
    options.add_experimental_option("prefs", {
        "download.default_directory": str(downloads),
        "download.prompt_for_download": False,
    })
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(CHROMEDRIVER), options=options)
    driver.downloads = downloads
    driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                           {"behavior": "allow", "downloadPath": str(downloads)})
    set_viewport(driver, width, height)
    return driver


def set_viewport(driver, width, height, mobile=False):
    """The page's viewport exactly WIDTH x HEIGHT CSS pixels; MOBILE as a
    phone held upright (touch, the page's own viewport meta)."""
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
    driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled", {"enabled": mobile})


def clear_site_data(driver, site):
    """Forgets what the page stored at this origin (saves, settings)."""
    driver.execute_cdp_cmd("Storage.clearDataForOrigin",
                           {"origin": site.origin, "storageTypes": "all"})


def console_errors(driver):
    """The page's console errors since the last call."""
    return [entry["message"] for entry in driver.get_log("browser")
            if entry["level"] == "SEVERE"]


def native(*args, cwd, data=None, stdin=""):
    """Runs the native tool in CWD (its autosaves under DATA); its output."""
    if not TOOL.is_file():
        raise FileNotFoundError("no native tool at %s: build the release preset first, or set "
                                "ROZEZ_REFERENCE_TOOL" % TOOL)
    env = dict(os.environ)
    if data is not None:
        env["XDG_DATA_HOME"] = str(data)
    result = subprocess.run([str(TOOL), *map(str, args)], cwd=cwd, env=env, input=stdin.encode(),
                            capture_output=True, timeout=120)
    if result.returncode not in (0, 1):
        raise RuntimeError("rozez-quest %s: status %d\n%s" %
                           (" ".join(map(str, args)), result.returncode, result.stderr.decode()))
    return result.stdout.decode()


def transcript(quest, cwd, seed=None, name=None, answers=None):
    """The native transcript of QUEST (a file name in CWD), as events."""
    args = ["transcript", quest]
    if seed is not None:
        args += ["--seed", seed]
    if name is not None:
        args += ["--name", name]
    if answers:
        args += ["--answers", ",".join(answers)]
    return [json.loads(line) for line in native(*args, cwd=cwd).splitlines()]


def build_quest(description, target, cwd):
    """Builds a quest file from its JSON description (a dict)."""
    source = Path(cwd) / (Path(target).stem + ".json")
    source.write_text(json.dumps(description, ensure_ascii=False), encoding="utf-8")
    native("build", source, "-o", target, cwd=cwd)
    return Path(cwd) / target


def open_module(name, with_demo=False):
    """What one test module plays in: a scratch folder, a site serving the
    page and a browser of its own, (work, site, browser); WITH_DEMO copies
    the demo quest into the scratch folder for the native tool."""
    work = scratch(name)
    site = Site(name + "-site")
    browser = start_browser(name)
    if with_demo:
        (work / "demo.qm").write_bytes((PAGE / "demo.qm").read_bytes())
    return work, site, browser


def close_module(site, browser):
    browser.quit()
    site.close()
