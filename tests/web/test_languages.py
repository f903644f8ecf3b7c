#!/usr/bin/python3
"""TEZMO's page in its languages, Czech and English: the first of the browser's preferred
languages that the page has, English where it has none of them; every word the page can show, in
each, with <html lang> saying which; the control along the bottom edge that switches between
them while the program runs on undisturbed, and the choice kept across a reload.

    test_languages.py [--engine chromium|firefox|webkit] PAGE-FOLDER LINUX-BUILD-FOLDER WEB-BUILD-FOLDER [TEST ...]

The words are written out here as a person reads them on the page.
"""
import os

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

import page_harness
from page_harness import CLOCK, STEPPING, InEngine, Page, Picture, program_started, wait_until
import test_page
from test_page import LEVELS, SAME, THROWS, same_share

# What the page says in each language: the line along the bottom edge (and the words in it in
# another language than the page's), the picture's accessible name, the control that switches
# to the other language (its label and that label's language), and the button that starts
# TEZMO again.
WORDS = {
    "en": {
        "about": "TEZMO: a teapot, a sphere and a torus, each moving by an exact rule of its own, drawn with "
                 "OpenGL. Right button or long press: the menu, where Pohyb těles (“motion of the bodies”) "
                 "shows them from high above and Sleduj torus (“follow the torus”) rides with the torus; "
                 "Exit or Escape ends TEZMO.",
        "other languages": [["Pohyb těles", "cs"], ["Sleduj torus", "cs"]],
        "picture": "TEZMO: a teapot, a sphere and a torus moving about the origin",
        "control": ["Česky", "cs"],
        "restart": "Start TEZMO again",
    },
    "cs": {
        "about": "TEZMO: čajová konvice, koule a torus kreslené v OpenGL; každé z těles se pohybuje podle "
                 "svého vlastního přesného pravidla. Pravé tlačítko myši nebo dlouhý stisk otevře nabídku: "
                 "Pohyb těles ukáže tělesa z výšky, Sleduj torus vás sveze s torusem; Exit nebo klávesa "
                 "Escape TEZMO ukončí.",
        "other languages": [["Exit", "en"]],
        "picture": "TEZMO: čajová konvice, koule a torus pohybující se kolem počátku",
        "control": ["English", "en"],
        "restart": "Spustit TEZMO znovu",
    },
}

# Every message the page can show, in Czech and in English.
MESSAGES = {
    "ended": ("TEZMO skončilo.", "TEZMO has ended."),
    "error": ("TEZMO se zastavilo kvůli chybě.", "TEZMO stopped on an error."),
    "no webgl": ("TEZMO potřebuje WebGL, které tento prohlížeč nenabízí nebo má vypnuté.",
                 "TEZMO needs WebGL, which this browser does not offer, or has turned off."),
    "vertex shader": ("TEZMO tu nemůže kreslit: WebGL prohlížeče odmítlo jeho vertex shader.",
                      "TEZMO cannot draw here: the browser's WebGL rejected its vertex shader."),
    "fragment shader": ("TEZMO tu nemůže kreslit: WebGL prohlížeče odmítlo jeho fragment shader.",
                        "TEZMO cannot draw here: the browser's WebGL rejected its fragment shader."),
    "shader program": ("TEZMO tu nemůže kreslit: WebGL prohlížeče odmítlo jeho program shaderů.",
                       "TEZMO cannot draw here: the browser's WebGL rejected its shader program."),
    "lost": ("Prohlížeč odebral kreslicí plochu (ztratil se kontext WebGL); TEZMO začne znovu kreslit, "
             "jakmile ji vrátí.",
             "The browser has taken the drawing away (its WebGL context is lost); TEZMO draws again as "
             "soon as it gives it back."),
}

# The browser's preferred languages, as Accept-Language lists them, and the page's language.
PREFERRED = [("cs", "cs"), ("cs-CZ,en", "cs"), ("en-GB,cs", "en"), ("de-DE,de", "en"), ("de-DE,sk,cs,en", "cs")]

# Everything the page shows in words but its message, and the language it says it speaks.
SHOWN = """
const about = document.querySelector('#about p'), control = document.getElementById('language');
return {
  lang: document.documentElement.lang,
  about: about.textContent,
  'other languages': [...about.querySelectorAll('[lang]')].map(e => [e.textContent, e.lang]),
  picture: document.getElementById('canvas').getAttribute('aria-label'),
  control: [control.textContent, control.lang],
  restart: document.getElementById('restart').textContent,
};"""

KEPT = "return localStorage.getItem('tezmo-language')"  # the choice the page keeps


def shown(browser):
    return browser.execute_script(SHOWN)


def message(browser):
    return browser.execute_script("return document.getElementById('message').textContent")


def switch(browser):
    """The control of the page's language, clicked as a person clicks it."""
    ActionChains(browser).move_to_element(browser.find_element(By.ID, "language")).click().perform()


class Speaking(InEngine):
    def assert_speaks(self, browser, language):
        """Every word shown but the message in the language, and <html lang> saying so."""
        self.assertEqual(shown(browser), dict(WORDS[language], lang=language))


class TheBrowsersLanguage(Speaking):
    def test_the_page_speaks_the_first_of_the_browsers_languages_it_has_else_english(self):
        for languages, language in PREFERRED:
            with self.subTest(languages=languages):
                browser = self.open_browser(languages=languages)
                browser.get(self.serve(self.settings.page, STEPPING))
                self.assertTrue(program_started(browser), "the program did not start")
                self.assertEqual(browser.execute_script("return navigator.languages.join()"), languages)
                self.assert_speaks(browser, language)
                self.assertIsNone(browser.execute_script(KEPT), "the browser's language was kept as a choice")
                # The program's menu is the program's own in either language.
                self.assertEqual(browser.execute_script(
                    "return [...document.querySelectorAll('#menu > div')].map(e => [e.textContent, e.lang])"),
                    [["Pohyb těles", "cs"], ["Sleduj torus", "cs"], ["Exit", "en"]])
                browser.execute_script("tezmoStep(2)")
                ActionChains(browser).send_keys(Keys.ESCAPE).perform()
                self.assertEqual(message(browser), MESSAGES["ended"][language == "en"])
                self.assertFalse(browser.execute_script("return document.getElementById('restart').hidden"))
                self.assert_quiet_console(browser)
                browser.quit()

    def test_with_scripts_off_the_line_is_in_both_languages_each_marked(self):
        self.needs("no scripts")
        browser = self.open_browser(languages="cs")
        browser.execute_cdp_cmd("Emulation.setScriptExecutionDisabled", {"value": True})
        browser.get(self.serve(self.settings.page))
        document = browser.execute_cdp_cmd("DOM.getDocument", {"depth": -1})
        lines = browser.execute_cdp_cmd("DOM.querySelectorAll", {"nodeId": document["root"]["nodeId"],
                                                                 "selector": "noscript p"})["nodeIds"]
        html = [browser.execute_cdp_cmd("DOM.getOuterHTML", {"nodeId": line})["outerHTML"] for line in lines]
        self.assertEqual(html, ['<p lang="en">TEZMO needs JavaScript, which this browser has turned off.</p>',
                                '<p lang="cs">TEZMO potřebuje JavaScript, který má tento prohlížeč vypnutý.</p>'])
        nodes = browser.execute_cdp_cmd("Accessibility.getFullAXTree", {})["nodes"]
        read = [str(node.get("name", {}).get("value", "")) for node in nodes if not node.get("ignored")]
        for line in ("TEZMO needs JavaScript, which this browser has turned off.",
                     "TEZMO potřebuje JavaScript, který má tento prohlížeč vypnutý."):
            self.assertIn(line, read, "the line is not shown")


class EveryMessage(Speaking):
    """Each message the page can show, in a browser that asks for Czech, then switched to English
    by the control, the message following."""

    def open(self, preload="", without_webgl=False):
        browser = self.open_browser(without_webgl, languages="cs")
        browser.get(self.serve(self.settings.page, preload))
        return browser

    def started(self, browser):
        self.assertTrue(program_started(browser), "the program did not start")

    def escape(self):
        browser = self.open(STEPPING)
        self.started(browser)
        browser.execute_script("tezmoStep(2)")
        ActionChains(browser).send_keys(Keys.ESCAPE).perform()
        return browser

    def error(self):
        browser = self.open(THROWS)
        self.started(browser)
        browser.execute_script("tezmoBreak = true")
        return browser

    def no_webgl(self):
        return self.open(without_webgl=True)

    def rejected(self, what):
        shaders = test_page.AShaderTheDriverRejects  # the driver's rejections, as the page's tests make them
        return lambda: self.open(shaders.BREAKS % shaders.CASES[what])

    def lost(self):
        # The page's clock in the test's hands: the message comes once the page's patience is over.
        browser = self.open(STEPPING + CLOCK)
        self.started(browser)
        browser.execute_script("tezmoStep(2); window.tezmoLose = document.getElementById('canvas')"
                               ".getContext('webgl').getExtension('WEBGL_lose_context'); tezmoLose.loseContext();")
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "return document.getElementById('canvas').getContext('webgl').isContextLost()")))
        self.assertTrue(wait_until(lambda: browser.execute_script(
            "tezmoAdvance(3000); return document.getElementById('message').textContent !== ''")),
            "the page said nothing of the lost context")
        return browser

    def test_each_in_czech_then_in_english(self):
        makes = {"ended": self.escape, "error": self.error, "no webgl": self.no_webgl, "lost": self.lost,
                 **{what: self.rejected(what) for what in ("vertex shader", "fragment shader", "shader program")}}
        self.assertEqual(set(makes), set(MESSAGES))
        for name, (czech, english) in MESSAGES.items():
            with self.subTest(name):
                if name == "no webgl":
                    self.needs("no webgl")
                browser = makes[name]()
                self.assertTrue(wait_until(lambda: message(browser) != ""), "the page said nothing")
                self.assertEqual(message(browser), czech)
                self.assert_speaks(browser, "cs")
                switch(browser)
                self.assertEqual(message(browser), english)
                self.assert_speaks(browser, "en")
                switch(browser)
                self.assertEqual(message(browser), czech)
                browser.quit()


class TheControl(Speaking, Page):
    """The control of the page's language, in a browser that asks for English."""

    def test_it_switches_every_word_and_the_program_runs_on_undisturbed(self):
        linux = self.linux_frames("140:picture 141:picture 142:picture 142:key=27")
        self.set_view(800, 600)
        self.assertTrue(wait_until(lambda: self.browser.execute_script(
            "return document.getElementById('canvas').width") == 800))
        self.assert_speaks(self.browser, "en")
        self.browser.execute_script("window.tezmoSameRun = true")  # gone if the page loaded again
        seen = {140: self.step(140)}
        switch(self.browser)
        self.assert_speaks(self.browser, "cs")
        self.assertEqual(self.browser.execute_script(KEPT), "cs")
        seen[141] = self.step(1)
        # And back, from the keyboard where a key presses the focused control: a click on the
        # picture takes the keyboard from it, and Tab brings it back.
        if self.can("keys press buttons"):
            ActionChains(self.browser).move_to_element(self.canvas()).click().send_keys(Keys.TAB).perform()
            self.assertEqual(self.browser.execute_script("return document.activeElement.id"), "language")
            ActionChains(self.browser).send_keys(Keys.ENTER).perform()
        else:
            switch(self.browser)
        self.assert_speaks(self.browser, "en")
        self.assertEqual(self.browser.execute_script(KEPT), "en")
        seen[142] = self.step(1)
        self.assertTrue(self.browser.execute_script("return window.tezmoSameRun === true"), "the page loaded again")
        self.assertFalse(self.menu_open(), "the control opened the menu")
        self.assertEqual(self.ended(), "")
        for frame, picture in seen.items():
            with self.subTest(frame=frame):
                desktop = Picture.from_ppm(os.path.join(linux, "frame-%d.ppm" % frame))
                self.assertGreaterEqual(same_share(picture, desktop), SAME, "frame %d is not the program's, "
                                        "within %d levels" % (frame, LEVELS))
        # The menu chooses as before, its labels the program's.
        self.choose_by_clicks(1)
        self.assertTrue(self.step(1).middle_is_lit(), "the camera does not follow the torus")

    def test_the_choice_is_kept_across_a_reload(self):
        switch(self.browser)
        self.browser.refresh()
        self.assertTrue(program_started(self.browser), "the program did not start")
        self.assert_speaks(self.browser, "cs")
        switch(self.browser)
        self.browser.refresh()
        self.assertTrue(program_started(self.browser), "the program did not start")
        self.assert_speaks(self.browser, "en")
        # A language kept that the page does not have is none: the browser's language stands.
        self.browser.execute_script("localStorage.setItem('tezmo-language', 'de')")
        self.browser.refresh()
        self.assertTrue(program_started(self.browser), "the program did not start")
        self.assert_speaks(self.browser, "en")


class TheControlInCzech(Speaking, Page):
    """In a browser that asks for Czech, English chosen stays chosen."""
    languages = "cs"

    def setUp(self):
        self.needs("languages")
        super().setUp()

    def test_english_chosen_is_kept_across_a_reload(self):
        self.assert_speaks(self.browser, "cs")
        switch(self.browser)
        self.assert_speaks(self.browser, "en")
        self.browser.refresh()
        self.assertTrue(program_started(self.browser), "the program did not start")
        self.assert_speaks(self.browser, "en")


if __name__ == "__main__":
    page_harness.main()
