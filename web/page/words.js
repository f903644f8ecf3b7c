// TEZMO's page in its visitor's language: every word the page writes, in one table with an entry
// for each language, and the page put into one of them: the language a person chose last here,
// else the first of the browser's preferred languages the table has, else English. A control
// along the bottom edge names the next language and switches to it, without touching the running
// program. Loaded after page.js and before the program, whose GLUT puts its messages into words
// through `put` (Module.words).
var WORDS = {
  // Each language by its code, as navigator.languages and <html lang> name it: its own name, on
  // the control that switches to it, and each of the page's words in it, as HTML. A language is
  // added here alone. The menu's labels are the program's, the same in every language (page.js
  // names their languages). The <noscript> line is index.html's, in every language at
  // once, since no script runs to choose one.
  en: {
    name: 'English',
    // The line along the bottom edge: what TEZMO is, and how to use it.
    about: '<b>TEZMO</b>: a teapot, a sphere and a torus, each moving by an exact rule of its own, drawn with ' +
           'OpenGL. Right button or long press: the menu, where <b lang="cs">Pohyb těles</b> (“motion of the ' +
           'bodies”) shows them from high above and <b lang="cs">Sleduj torus</b> (“follow the torus”) rides ' +
           'with the torus; <b>Exit</b> or <kbd>Escape</kbd> ends TEZMO.',
    picture: 'TEZMO: a teapot, a sphere and a torus moving about the origin',  // the canvas's accessible name
    restart: 'Start TEZMO again',
    // The program's state, by the names the page's GLUT gives it (web/glut_page.js).
    ended: 'TEZMO has ended.',
    error: 'TEZMO stopped on an error.',
    'no webgl': 'TEZMO needs WebGL, which this browser does not offer, or has turned off.',
    'rejected vertex shader': 'TEZMO cannot draw here: the browser\'s WebGL rejected its vertex shader.',
    'rejected fragment shader': 'TEZMO cannot draw here: the browser\'s WebGL rejected its fragment shader.',
    'rejected shader program': 'TEZMO cannot draw here: the browser\'s WebGL rejected its shader program.',
    lost: 'The browser has taken the drawing away (its WebGL context is lost); TEZMO draws again as soon as ' +
          'it gives it back.',
  },
  cs: {
    name: 'Česky',
    about: '<b>TEZMO</b>: čajová konvice, koule a torus kreslené v OpenGL; každé z těles se pohybuje podle ' +
           'svého vlastního přesného pravidla. Pravé tlačítko myši nebo dlouhý stisk otevře nabídku: ' +
           '<b>Pohyb těles</b> ukáže tělesa z výšky, <b>Sleduj torus</b> vás sveze s torusem; ' +
           '<b lang="en">Exit</b> nebo klávesa <kbd>Escape</kbd> TEZMO ukončí.',
    picture: 'TEZMO: čajová konvice, koule a torus pohybující se kolem počátku',
    restart: 'Spustit TEZMO znovu',
    ended: 'TEZMO skončilo.',
    error: 'TEZMO se zastavilo kvůli chybě.',
    'no webgl': 'TEZMO potřebuje WebGL, které tento prohlížeč nenabízí nebo má vypnuté.',
    'rejected vertex shader': 'TEZMO tu nemůže kreslit: WebGL prohlížeče odmítlo jeho vertex shader.',
    'rejected fragment shader': 'TEZMO tu nemůže kreslit: WebGL prohlížeče odmítlo jeho fragment shader.',
    'rejected shader program': 'TEZMO tu nemůže kreslit: WebGL prohlížeče odmítlo jeho program shaderů.',
    lost: 'Prohlížeč odebral kreslicí plochu (ztratil se kontext WebGL); TEZMO začne znovu kreslit, ' +
          'jakmile ji vrátí.',
  },
};

// The elements that show words name them: data-words their content, data-words-label their
// accessible name; the message line names its own as the program's state changes.
var PAGE_WORDS = {
  language: 'en',
  chosen: 'tezmo-language',  // where localStorage keeps the language a person chose

  // The language chosen here before, if the table has it; else the first of the browser's
  // preferred languages it has, by the language alone (cs-CZ is cs); else English. Storage may
  // be refused (cookies blocked, a sandboxed frame): the page then asks the browser each time.
  first: function() {
    let kept = null;
    try {
      kept = localStorage.getItem(PAGE_WORDS.chosen);
    } catch (refused) {}
    if (Object.hasOwn(WORDS, kept)) return kept;
    const preferred = (navigator.languages || [navigator.language])
      .map(tag => tag.split('-')[0].toLowerCase());
    return preferred.find(language => Object.hasOwn(WORDS, language)) || 'en';
  },
  // The table's languages in turn: the one after this one, round the end.
  next: function(language) {
    const languages = Object.keys(WORDS);
    return languages[(languages.indexOf(language) + 1) % languages.length];
  },
  // Every word on the page in this language, and the control naming the next one in its own.
  show: function(language) {
    const words = WORDS[PAGE_WORDS.language = language];
    document.documentElement.lang = language;
    document.querySelectorAll('[data-words]').forEach(element => PAGE_WORDS.put(element, element.dataset.words));
    document.querySelectorAll('[data-words-label]').forEach(element => {
      element.setAttribute('aria-label', words[element.dataset.wordsLabel]);
    });
    const control = document.getElementById('language'), next = PAGE_WORDS.next(language);
    control.textContent = WORDS[next].name;
    control.lang = next;
  },
  // The words of that name into the element, in the page's language now and in any it switches
  // to; no name, no words.
  put: function(element, name) {
    element.dataset.words = name;
    element.innerHTML = name ? WORDS[PAGE_WORDS.language][name] : '';
  },
  // A person's choice, kept for the next visit where storage is allowed.
  switchLanguage: function() {
    const language = PAGE_WORDS.next(PAGE_WORDS.language);
    PAGE_WORDS.show(language);
    try {
      localStorage.setItem(PAGE_WORDS.chosen, language);
    } catch (refused) {}
  },
};

Module.words = PAGE_WORDS.put;
PAGE_WORDS.show(PAGE_WORDS.first());
document.getElementById('language').addEventListener('click', PAGE_WORDS.switchLanguage);
document.getElementById('about').hidden = false;
